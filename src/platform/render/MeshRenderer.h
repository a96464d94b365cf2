#pragma once
// Draws one of the built-in meshes of its object with a material: a unit quad facing -z (its front
// is seen by a camera looking along +z), a unit box, or a unit sphere seen from inside (the film
// screens) whose texture coordinates follow one of the films' projections. The material may be
// shared by several renderers.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/PictureChanges.h"

namespace Quenby::Platform {

class Material;

// The film spheres, straight ahead (+z) being the middle of the picture and up its top:
// SphereInside, equirectangular over the whole sphere; HalfSphereInside, equirectangular over the
// half in front (texture coordinates outside the unit square behind); FisheyeInside, an
// equidistant fisheye of 180° (the picture's radius grows with the angle from ahead, the rim at
// 90°; beyond it, outside the unit square); CubemapInside, a 3×2 equi-angular cubemap (top row
// left, front, right; bottom row down, back, up, each turned a quarter so its top is ahead).
enum class MeshKind { Quad, Box, SphereInside, HalfSphereInside, FisheyeInside, CubemapInside };

// Whether `kind` is one of the film spheres (drawn unlit, as the film is).
constexpr bool IsFilmSphere(MeshKind kind) { return kind != MeshKind::Quad && kind != MeshKind::Box; }
// Which eye sees a mesh when the view is drawn for two eyes (each eye's screen of a stereo film);
// a single view shows what the left eye sees.
enum class StereoEye { Both, Left, Right };

class MeshRenderer : public Component {
public:
    Watched<MeshKind> mesh = MeshKind::Quad;
    Watched<StereoEye> eye = StereoEye::Both;
    Watched<std::shared_ptr<Material>> material;
};

}  // namespace Quenby::Platform
