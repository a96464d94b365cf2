#include "platform/ui/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Quenby::Platform {

namespace {

// A rectangle in the canvas's own units.
struct Box {
    float x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    Box Cut(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    float Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

struct Painted {
    Box box;
    Color color;  // alpha already multiplied by the groups above
    bool picture;
};

struct Target {
    Box box;
    std::string path;
};

double Linear(float channel) {
    const double c = Clamp01(channel);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Color& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

Color Over(const Color& top, const Color& under) {
    const float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

class Walker {
public:
    Walker(Canvas& canvas, std::vector<std::string>& problems) : m_canvas(canvas), m_problems(problems) {
        auto corners = canvas.Rect().WorldCorners();
        m_origin = corners[0];
        m_axisS = corners[3] - corners[0];
        m_axisT = corners[1] - corners[0];
        const Vec2 size = canvas.Rect().Size();
        m_scale = {size.x, size.y};
        m_whole = {0, 0, size.x, size.y};
    }

    void Walk() {
        Visit(m_canvas.Object(), 1, {-1e9f, -1e9f, 1e9f, 1e9f});
        CheckTargets();
    }

private:
    std::optional<Box> BoxOf(SceneObject& object) const {
        auto* rect = object.GetComponent<RectTransform>();
        if (!rect) return std::nullopt;
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (Vec3 corner : rect->WorldCorners()) {
            const Vec3 d = corner - m_origin;
            const float ss = Dot(m_axisS, m_axisS), tt = Dot(m_axisT, m_axisT);
            const float s = ss > 0 ? Dot(d, m_axisS) / ss * m_scale.x : 0;
            const float t = tt > 0 ? Dot(d, m_axisT) / tt * m_scale.y : 0;
            box = {std::min(box.x0, s), std::min(box.y0, t), std::max(box.x1, s), std::max(box.y1, t)};
        }
        return box;
    }

    void Visit(SceneObject& object, float alpha, Box clip) {
        if (!object.ActiveSelf()) return;
        for (const auto& component : object.Components())
            if (auto* group = dynamic_cast<CanvasGroup*>(component.get()); group && group->Enabled())
                alpha *= group->alpha;
        if (alpha <= 0.01f) return;
        const std::optional<Box> box = BoxOf(object);
        const Box shown = box ? box->Cut(clip) : Box{0, 0, 0, 0};
        bool interactive = false;
        for (const auto& component : object.Components()) {
            if (!component->Enabled()) continue;
            if (auto* image = dynamic_cast<Image*>(component.get()); image && box) {
                if (image->backdrop->a > 0)
                    m_painted.push_back(
                        {m_whole,
                         {image->backdrop->r, image->backdrop->g, image->backdrop->b, image->backdrop->a * alpha},
                         false});
                Color c = image->color;
                c.a *= alpha;
                // Rings and filled images cover only part of their rectangle: no background for text.
                if (c.a > 0.01f && image->ringWidth <= 0 && image->type == ImageType::Simple && !shown.Empty()) {
                    m_painted.push_back({shown, c, image->texture != nullptr});
                    if (c.a >= 0.99f) Cover(shown, object.Path());
                }
            } else if (auto* text = dynamic_cast<Text*>(component.get()); text && box && !shown.Empty()) {
                CheckContrast(object, *text, *box, alpha);
                CheckInk(object, *text);
            }
            if (dynamic_cast<PointerHandler*>(component.get())) interactive = true;
        }
        if (interactive && box && shown.Area() > 0.5f * box->Area()) {
            // Hit-testing finds it only through a graphic that takes part in it.
            bool hit = false;
            for (const auto& component : object.Components())
                if (auto* graphic = dynamic_cast<Graphic*>(component.get());
                    graphic && graphic->Enabled() && graphic->raycastTarget)
                    hit = true;
            if (hit) m_targets.push_back({shown, object.Path()});
        }
        if (auto* mask = object.GetComponent<RectMask>(); mask && mask->Enabled() && box) clip = clip.Cut(*box);
        if (clip.Empty()) return;
        for (std::size_t i = 0; i < object.ChildCount(); ++i) Visit(object.Child(i), alpha, clip);
    }

    // An opaque surface hides the targets drawn before it under it (not its own object's or its
    // ancestors', which it belongs to).
    void Cover(const Box& surface, const std::string& path) {
        std::erase_if(m_targets, [&](const Target& t) {
            return path.rfind(t.path, 0) != 0 && t.box.Cut(surface).Area() + 1 >= t.box.Area();
        });
    }

    // The glyphs as last drawn stay within the label's rectangle (give or take a glyph's overhang).
    void CheckInk(SceneObject& object, const Text& text) {
        const Rect& ink = text.inkBounds;
        auto* rect = object.GetComponent<RectTransform>();
        if (ink.width <= 0 || !rect || text.PlainText().empty()) return;
        const Vec2 size = rect->Size();
        const float slack = LayoutCheck::kInkSlack * static_cast<float>(text.fontSize);
        if (ink.x < -slack || ink.y < -slack || ink.xMax() > size.x + slack || ink.yMax() > size.y + slack)
            m_problems.push_back("text outside its rectangle: \"" + text.PlainText() + "\" at " + object.Path());
    }

    void CheckContrast(SceneObject& object, const Text& text, const Box& box, float alpha) {
        if (text.PlainText().empty() || text.color->a * alpha < 0.5f) return;
        const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        // What lies under the text's middle: the plain rectangles painted so far, composed from the
        // last opaque one up; over a picture the contrast is the picture's to keep.
        std::vector<const Painted*> under;
        for (const Painted& p : m_painted)
            if (p.box.Contains(cx, cy)) under.push_back(&p);
        std::optional<Color> ground;
        if (m_canvas.renderMode != CanvasRenderMode::WorldSpace) ground = Color::Black();
        std::size_t from = 0;
        for (std::size_t i = under.size(); i-- > 0;)
            if (under[i]->color.a >= 0.99f) {
                from = i;
                break;
            }
        for (std::size_t i = from; i < under.size(); ++i) {
            if (under[i]->picture) return;
            ground = ground ? Over(under[i]->color, *ground) : under[i]->color;
            if (under[i]->color.a >= 0.99f) ground->a = 1;
        }
        if (!ground || ground->a < 0.99f) return;  // over the room: nothing known to compare with
        Color ink = text.color;
        ink.a *= alpha;
        const double ratio = LayoutCheck::Contrast(Over(ink, *ground), *ground);
        const double needed =
            text.fontSize >= LayoutCheck::kLargeText ? LayoutCheck::kLargeContrast : LayoutCheck::kContrast;
        if (ratio + 1e-6 < needed)
            m_problems.push_back("low contrast " + std::to_string(ratio).substr(0, 4) + ":1 (needs " +
                                 std::to_string(needed).substr(0, 3) + ":1): \"" + text.PlainText() + "\" at " +
                                 object.Path());
    }

    void CheckTargets() {
        for (std::size_t i = 0; i < m_targets.size(); ++i) {
            const Target& a = m_targets[i];
            for (std::size_t j = i + 1; j < m_targets.size(); ++j) {
                const Target& b = m_targets[j];
                // A target inside another one (a list item's own parts) is part of it.
                if (b.path.rfind(a.path + "/", 0) == 0 || a.path.rfind(b.path + "/", 0) == 0) continue;
                if (a.box.Cut(b.box).Area() > 1)
                    m_problems.push_back("overlapping targets: " + a.path + " and " + b.path);
            }
            if (m_canvas.renderMode == CanvasRenderMode::WorldSpace)
                CheckSight(a);
            else if (a.box.Cut(m_whole).Area() + 1 < a.box.Area())
                m_problems.push_back("target off screen: " + a.path);
        }
    }

    // On a world-space canvas: within an eye's sight when looking at the canvas's middle.
    void CheckSight(const Target& target) {
        const Camera* camera = Camera::Main();
        if (!camera) return;
        const Vec3 eye = camera->GetTransform().Position();
        auto world = [&](float s, float t) { return m_origin + m_axisS * (s / m_scale.x) + m_axisT * (t / m_scale.y); };
        const Vec3 middle = (world(m_whole.x0, m_whole.y0) + world(m_whole.x1, m_whole.y1)) * 0.5f - eye;
        for (auto [s, t] : {std::pair{target.box.x0, target.box.y0},
                            {target.box.x1, target.box.y0},
                            {target.box.x0, target.box.y1},
                            {target.box.x1, target.box.y1}}) {
            const Vec3 to = world(s, t) - eye;
            const float cosine = Dot(to, middle) / (to.Length() * middle.Length());
            if (std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kRad2Deg > LayoutCheck::kEyeSightDegrees) {
                m_problems.push_back("target outside an eye's sight: " + target.path);
                return;
            }
        }
    }

    Canvas& m_canvas;
    std::vector<std::string>& m_problems;
    Vec3 m_origin, m_axisS, m_axisT;
    Vec2 m_scale;
    Box m_whole;
    std::vector<Painted> m_painted;
    std::vector<Target> m_targets;
};

}  // namespace

double LayoutCheck::Contrast(const Color& a, const Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> LayoutCheck::Run() {
    std::vector<std::string> problems;
    std::vector<Canvas*> canvases = Canvas::RootCanvases();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* canvas : canvases)
        if (canvas->Object().ActiveInHierarchy()) {
            canvas->Refresh();
            Walker(*canvas, problems).Walk();
        }
    return problems;
}

}  // namespace Quenby::Platform
