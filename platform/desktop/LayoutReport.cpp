// The report's walk: widgets as the layout placed them, shapes projected through the camera.
#include "platform/desktop/LayoutReport.h"

#include <algorithm>
#include <limits>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/SceneRoots.h"
#include "platform/desktop/UiLayout.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"
#include "platform/engine/SettingsAsset.h"
#include "platform/engine/Ui.h"

namespace desktop {
namespace {

// Turns the last drawn interface and the current scene into one JSON text describing where things
// sit on the screen. Widgets and labels come from the renderer's drawn list, whose entries point
// into the layout's widgets, so both must belong to the same frame. Scene roots, their parts and
// view sections are measured instead, by projecting mesh corners through the camera view into a
// growing box. Rectangles are held with y rising from the bottom edge and are flipped to top-left
// origin as they enter the report.
struct Bounds {
  // Starts inside out, so the first point added sets all four edges. x0 has to be declared first,
  // because the other initialisers read it.
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  int shapes = 0;
  void Add(engine::Vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

// Every shape fills the unit cube about its origin: its eight corners bound it on the screen.
void AddShapes(engine::GameObject& go, const CameraView& view, Bounds& b) {
  const auto* mesh = go.GetComponent<engine::MeshRenderer>();
  if (mesh && mesh->enabled()) {
    const engine::Mat4& m = go.transform().localToWorld();
    for (int i = 0; i < 8; ++i) {
      // Bits 0, 1 and 2 of i choose the side on x, y and z: i = 5 gives (0.5, -0.5, 0.5).
      const engine::Vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
      engine::Vec2 p;
      // A corner the view cannot project is left out of the box, though its shape is still
      // counted.
      if (view.WorldToScreen(engine::Vec3(m * engine::Vec4(corner, 1)), p)) b.Add(p);
    }
    ++b.shapes;
  }
  // Children are visited even when this object has no enabled mesh; an inactive or dying child
  // drops its whole subtree. The object passed in is not tested itself, which is left to the
  // caller.
  for (engine::Transform* child : go.transform().children())
    if (child->gameObject().activeInHierarchy() && !child->gameObject().destroying())
      AddShapes(child->gameObject(), view, b);
}

// The layer a widget of a top-level object with this sorting order is drawn in.
const char* LayerOf(int sortingOrder) {
  // The first threshold reached decides, so an order that reaches several gets the layer tested
  // earliest.
  if (sortingOrder >= engine::Canvas::kAdNetwork) return "ads";
  if (sortingOrder >= engine::Canvas::kNotice) return "notice";
  if (sortingOrder >= engine::Canvas::kModal) return "modal";
  return "hud";
}

// What the renderer drew but the layout does not place: the labels of scene objects, the effects'
// labels and their flying coins, in drawing order among the widgets.
engine::Json Labels(const UiRenderer& ui, int height) {
  engine::Json labels = engine::Json::array();
  const auto& drawn = ui.drawn();
  for (size_t order = 0; order < drawn.size(); ++order) {
    const UiRenderer::Drawn& d = drawn[order];
    engine::Json l;
    switch (d.kind) {
      // Continues the for loop, not just the switch, so widgets add no entry here; LayoutReport
      // lists them.
      case UiRenderer::Drawn::Kind::Widget: continue;
      case UiRenderer::Drawn::Kind::SceneLabel:
        l = {{"kind", "scene"},
             {"path", PathOf(*ui.layout().widgets()[d.widget].object)},
             {"text", ui.layout().widgets()[d.widget].text->text},
             {"layer", "world"}};
        break;
      case UiRenderer::Drawn::Kind::EffectLabel: l = {{"kind", "effect"}, {"text", d.text}, {"layer", "world"}}; break;
      case UiRenderer::Drawn::Kind::Coin: l = {{"kind", "coin"}, {"layer", "hud"}}; break;
    }
    l["rect"] = FromTop(d.rect, height);
    // The index counts widgets too, so labels and widgets share one sequence: widget, coin, widget
    // gives the coin order 1 and the widgets 0 and 2.
    l["order"] = order;
    labels.push_back(std::move(l));
  }
  return labels;
}

// What the view frames: its framing on the screen and, by order along the line, each active view
// section with the screen rectangle its shapes cover; the newest is the one framed.
engine::Json ViewOf(engine::World& world, const CameraView& view, int height) {
  engine::Json out = engine::Json::object();
  UiRect framed;
  if (view.framed(framed)) out["framed"] = FromTop(framed, height);
  std::vector<engine::ViewSection*> sections = world.FindObjectsOfType<engine::ViewSection>();
  std::erase_if(sections, [](const engine::ViewSection* s) { return !s->enabled(); });
  // Sections of equal order keep the order they were found in, and the last one after sorting is
  // marked newest.
  std::stable_sort(sections.begin(), sections.end(), [](const auto* a, const auto* b) { return a->order < b->order; });
  engine::Json list = engine::Json::array();
  for (const engine::ViewSection* s : sections) {
    Bounds b;
    AddShapes(s->gameObject(), view, b);
    engine::Json entry{{"name", s->gameObject().name()}, {"order", s->order}, {"newest", s == sections.back()}};
    // Without shapes the bounds are still inside out, so the rect is left out.
    if (b.shapes > 0) entry["rect"] = FromTop({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}, height);
    list.push_back(std::move(entry));
  }
  out["sections"] = std::move(list);
  return out;
}

}  // namespace

engine::Json FromTop(const UiRect& r, int height) {
  // The top edge is the height minus the rectangle's upper side: in a 720-pixel frame, y 100 and
  // height 50 give 570.
  return engine::Json::array({r.x, static_cast<float>(height) - r.y - r.height, r.width, r.height});
}

// Climbs from the object to its root, putting each parent's name in front, as in
// "Root/Panel/Label".
std::string PathOf(const engine::GameObject& go) {
  std::string path = go.name();
  for (const engine::Transform* p = go.transform().parent(); p; p = p->parent())
    path = p->gameObject().name() + "/" + path;
  return path;
}

std::string LayoutReport(engine::World& world, const UiRenderer& ui, const CameraView& view, int width, int height) {
  const UiLayout& layout = ui.layout();
  engine::Json report;
  report["width"] = width;
  report["height"] = height;
  report["scale"] = layout.scale();
  report["safe"] = FromTop(UiLayout::SafeRect(width, height, SafeArea::Current()), height);
  // Written only when there is a main camera whose framing has a positive width and height;
  // otherwise the key is absent.
  if (const engine::Camera* cam = engine::Camera::main(); cam && cam->framingWidth > 0 && cam->framingHeight > 0)
    report["free"] = FromTop(CameraView::FreeRect(*cam, width, height), height);
  engine::Json widgets = engine::Json::array();
  const auto& drawn = ui.drawn();
  for (size_t order = 0; order < drawn.size(); ++order) {
    // Goes by what was drawn, so a widget that was laid out but not drawn does not appear.
    if (drawn[order].kind != UiRenderer::Drawn::Kind::Widget) continue;
    const WidgetBox& box = layout.widgets()[drawn[order].widget];
    engine::Json w;
    w["path"] = PathOf(*box.object);
    w["rect"] = FromTop(box.rect, height);
    w["layer"] = LayerOf(box.layer);
    w["order"] = order;
    if (box.text) {
      w["text"] = box.text->text;
      w["color"] = engine::Json::array({box.text->color.r, box.text->color.g, box.text->color.b, box.text->color.a});
      // Kept apart from rect, which is the widget's whole box; a text recorded with no width gets
      // no textRect.
      if (drawn[order].rect.width > 0) w["textRect"] = FromTop(drawn[order].rect, height);
    }
    if (box.button) w["button"] = true;
    widgets.push_back(std::move(w));
  }
  report["widgets"] = std::move(widgets);
  report["labels"] = Labels(ui, height);
  engine::Json scene = engine::Json::array();
  ForEachActiveRoot(world, [&](engine::GameObject& root) {
    Bounds b;
    AddShapes(root, view, b);
    if (b.shapes == 0) return;
    const UiRect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    engine::Json parts = engine::Json::array();
    // Parts are the direct children, each measured with everything below it. A mesh on the root
    // itself counts in the root's rect and shapes but belongs to no part.
    for (engine::Transform* child : root.transform().children()) {
      engine::GameObject& part = child->gameObject();
      Bounds pb;
      // AddShapes does not test the object it starts from, so the child is checked here.
      if (part.activeInHierarchy() && !part.destroying()) AddShapes(part, view, pb);
      if (pb.shapes == 0) continue;
      parts.push_back({{"name", part.name()}, {"rect", FromTop({pb.x0, pb.y0, pb.x1 - pb.x0, pb.y1 - pb.y0}, height)}});
    }
    scene.push_back({{"root", root.name()}, {"rect", FromTop(r, height)}, {"shapes", b.shapes}, {"parts", parts}});
  });
  report["scene"] = std::move(scene);
  report["view"] = ViewOf(world, view, height);
  return report.dump(1);
}

}  // namespace desktop
