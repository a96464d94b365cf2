#include "platform/gl/BuiltInMeshes.h"

#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include "platform/core/Math.h"

namespace Quenby::Platform {

namespace {

// Position, normal, texture coordinate.
constexpr int kFloatsPerVertex = 8;

void Push(std::vector<float>& out, Vec3 p, Vec3 n, float u, float v) {
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
}

std::vector<float> Quad() {
    std::vector<float> v;
    const Vec3 n{0, 0, -1};
    Push(v, {-0.5f, -0.5f, 0}, n, 0, 0);
    Push(v, {0.5f, -0.5f, 0}, n, 1, 0);
    Push(v, {0.5f, 0.5f, 0}, n, 1, 1);
    Push(v, {-0.5f, -0.5f, 0}, n, 0, 0);
    Push(v, {0.5f, 0.5f, 0}, n, 1, 1);
    Push(v, {-0.5f, 0.5f, 0}, n, 0, 1);
    return v;
}

std::vector<float> Box() {
    std::vector<float> v;
    // Each face: its normal and two axes spanning it.
    const Vec3 faces[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                              {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                              {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    for (const auto& face : faces) {
        Vec3 n = face[0], a = face[1] * 0.5f, b = face[2] * 0.5f, c = n * 0.5f;
        Vec3 p00 = c - a - b, p10 = c + a - b, p11 = c + a + b, p01 = c - a + b;
        Push(v, p00, n, 0, 0);
        Push(v, p10, n, 1, 0);
        Push(v, p11, n, 1, 1);
        Push(v, p00, n, 0, 0);
        Push(v, p11, n, 1, 1);
        Push(v, p01, n, 0, 1);
    }
    return v;
}

// A sphere of radius 0.5 seen from inside, as rings by `a` (0 to pi) and segments by `b` (0 to 2 pi)
// of `kSphereRings` x `kSphereSegments` cells; `at(a, b, position, u, v)` places one grid point.
template <typename Place>
std::vector<float> SphereGrid(Place at) {
    std::vector<float> v;
    for (int ring = 0; ring < BuiltInMeshes::kSphereRings; ++ring)
        for (int segment = 0; segment < BuiltInMeshes::kSphereSegments; ++segment) {
            const int corners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
            for (const auto& c : corners) {
                const float a = static_cast<float>(ring + c[0]) / BuiltInMeshes::kSphereRings * kPi;
                const float b = static_cast<float>(segment + c[1]) / BuiltInMeshes::kSphereSegments * 2 * kPi;
                Vec3 p;
                float u, t;
                at(a, b, p, u, t);
                // Seen from inside: the normals point to the centre.
                Push(v, p, -(p * 2), u, t);
            }
        }
    return v;
}

// Rings from the bottom up, segments from behind on the left round to behind on the right; the
// texture spans the longitudes `spanned` (2 pi: the whole sphere; pi: the half in front).
std::vector<float> Equirectangular(float spanned) {
    return SphereGrid([spanned](float a, float b, Vec3& p, float& u, float& t) {
        const float latitude = a - kPi / 2, longitude = b - kPi;
        u = 0.5f + longitude / spanned;
        t = 0.5f + latitude / kPi;
        p = {std::sin(longitude) * std::cos(latitude) * 0.5f, std::sin(latitude) * 0.5f,
             std::cos(longitude) * std::cos(latitude) * 0.5f};
    });
}

// Rings by the angle from straight ahead, so that each cell stays on one side of the fisheye's rim
// and no cell behind spans the picture.
std::vector<float> Fisheye() {
    return SphereGrid([](float a, float b, Vec3& p, float& u, float& t) {
        const float radius = 0.5f * a / (kPi / 2);
        u = 0.5f + radius * std::cos(b);
        t = 0.5f + radius * std::sin(b);
        p = {std::sin(a) * std::cos(b) * 0.5f, std::sin(a) * std::sin(b) * 0.5f, std::cos(a) * 0.5f};
    });
}

// Each face of the cube, pushed out onto the sphere: its middle, the directions of its tile's
// right and up, and the tile (column from the left, row from the top) it has in the frame.
struct CubeFace {
    Vec3 middle, right, up;
    int column, row;
};
constexpr CubeFace kCubeFaces[6] = {
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1, 0},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 2, 0}, {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}, 0, 1},
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 1, 1}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 2, 1},
};
constexpr int kCubeFaceCells = 16;

// Equi-angular: a tile's coordinates grow with the angle, not the tangent, so the grid points are
// spaced by the tangent of evenly spaced angles.
std::vector<float> Cubemap() {
    std::vector<float> v;
    for (const CubeFace& face : kCubeFaces)
        for (int row = 0; row < kCubeFaceCells; ++row)
            for (int column = 0; column < kCubeFaceCells; ++column) {
                const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
                for (const auto& c : corners) {
                    const float s = 2.0f * static_cast<float>(column + c[0]) / kCubeFaceCells - 1;
                    const float t = 2.0f * static_cast<float>(row + c[1]) / kCubeFaceCells - 1;
                    const Vec3 p = (face.middle + face.right * std::tan(s * kPi / 4) + face.up * std::tan(t * kPi / 4))
                                       .Normalized() *
                                   0.5f;
                    const float u = (static_cast<float>(face.column) + (s + 1) / 2) / 3;
                    const float w = static_cast<float>(1 - face.row) / 2 + (t + 1) / 4;
                    Push(v, p, -(p * 2), u, w);
                }
            }
    return v;
}

}  // namespace

BuiltInMeshes::BuiltInMeshes() {
    const std::vector<float> data[kMeshKinds] = {Quad(),    Box(),    Equirectangular(2 * kPi), Equirectangular(kPi),
                                                 Fisheye(), Cubemap()};
    for (int i = 0; i < kMeshKinds; ++i) m_meshes[i] = Build(data[i].data(), static_cast<int>(data[i].size()));
}

BuiltInMeshes::~BuiltInMeshes() {
    for (Mesh& mesh : m_meshes) {
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteVertexArrays(1, &mesh.vao);
    }
}

BuiltInMeshes::Mesh BuiltInMeshes::Build(const float* data, int floats) {
    Mesh mesh;
    mesh.count = floats / kFloatsPerVertex;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), data, GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(kFloatsPerVertex * sizeof(float));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    glBindVertexArray(0);
    return mesh;
}

void BuiltInMeshes::Draw(MeshKind kind) const {
    const Mesh& mesh = m_meshes[static_cast<int>(kind)];
    glBindVertexArray(mesh.vao);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
}

}  // namespace Quenby::Platform
