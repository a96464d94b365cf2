#pragma once
// The vertex arrays of the built-in meshes: the unit quad facing -z, the unit box, and the unit
// spheres seen from inside with the texture coordinates of each film projection (straight ahead,
// +z, is the middle of the picture; turning right moves right in it; up is its top row).

#include "platform/render/MeshRenderer.h"

namespace Quenby::Platform {

class BuiltInMeshes {
public:
    BuiltInMeshes();
    BuiltInMeshes(const BuiltInMeshes&) = delete;
    BuiltInMeshes& operator=(const BuiltInMeshes&) = delete;
    ~BuiltInMeshes();

    // Binds the vertex array of `kind` and draws it as triangles.
    void Draw(MeshKind kind) const;

    // Stacks and slices of the sphere.
    static constexpr int kSphereRings = 48;
    static constexpr int kSphereSegments = 96;

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    static Mesh Build(const float* data, int floats);

    static constexpr int kMeshKinds = static_cast<int>(MeshKind::CubemapInside) + 1;
    Mesh m_meshes[kMeshKinds];
};

}  // namespace Quenby::Platform
