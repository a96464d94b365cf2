#pragma once
// The start scene "ModalitySelector". For now it holds the bus and a welcome line; the headset
// scene returns here when it is left.

namespace Quenby::Platform {
class Scene;
}

namespace Quenby {

class ModalitySelectorScene {
public:
    static void Build(Platform::Scene& scene);
};

}  // namespace Quenby
