#pragma once
// What the phone scene "MediaPlayer_NoVR" shows once the catalog is loaded: the catalog canvas
// with its tag buttons, search field and scrolling list, the details panel with its rating,
// vote and share buttons, the contents of the ratings and vote panels, and the buttons of the
// quit panel. Scene values of the phone catalog live here.

namespace Quenby::Platform {
class Scene;
class SceneObject;
}  // namespace Quenby::Platform

namespace Quenby {

class PhoneCatalogKit {
public:
    // `panels`: the scene's canvas holding "PanelQuit", "PanelRatings" and "PanelMyVote";
    // `viewer`: the scene's Viewer button, hidden with the bar while a film is shown.
    static void Build(Platform::Scene& scene, Platform::SceneObject& panels, Platform::SceneObject& viewer);
};

}  // namespace Quenby
