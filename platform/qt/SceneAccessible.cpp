#include "platform/qt/SceneAccessible.h"

#include <QAccessibleWidget>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "platform/ControlLook.h"
#include "platform/qt/SceneWidget.h"

namespace vesk {
namespace {

// The widget itself: a window whose children are the scene's nodes.
class SceneWidgetAccessible final : public QAccessibleWidget {
 public:
  explicit SceneWidgetAccessible(SceneWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

  int childCount() const override {
    SceneAccessibility* scene = Scene();
    return scene ? static_cast<int>(scene->Nodes().size()) : 0;
  }
  QAccessibleInterface* child(int index) const override {
    SceneAccessibility* scene = Scene();
    if (!scene || index < 0) return nullptr;
    const std::vector<SceneNode*>& nodes = scene->Nodes();
    return static_cast<std::size_t>(index) < nodes.size() ? nodes[static_cast<std::size_t>(index)] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    SceneAccessibility* scene = Scene();
    if (!scene) return -1;
    const std::vector<SceneNode*>& nodes = scene->Nodes();
    const auto it = std::find(nodes.begin(), nodes.end(), child);
    return it == nodes.end() ? -1 : static_cast<int>(it - nodes.begin());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    SceneAccessibility* scene = Scene();
    if (!scene) return nullptr;
    const std::vector<SceneNode*>& nodes = scene->Nodes();
    // The last drawn is on top.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
      if ((*it)->rect().contains(x, y)) return *it;
    return nullptr;
  }

 private:
  // Null while the widget is going: its destruction has passed the scene.
  SceneAccessibility* Scene() const {
    if (!isValid()) return nullptr;
    auto* widget = dynamic_cast<SceneWidget*>(this->widget());
    return widget ? &widget->Accessibility() : nullptr;
  }
};

QAccessibleInterface* SceneFactory(const QString&, QObject* object) {
  if (auto* widget = dynamic_cast<SceneWidget*>(object)) return new SceneWidgetAccessible(widget);
  return nullptr;
}

void Announce(QAccessibleInterface* node, QAccessible::Event type) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(node, type);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void InstallSceneAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(SceneFactory);
    return true;
  }();
  (void)installed;
}

// ---- The nodes ---------------------------------------------------------------

SceneNode::SceneNode(SceneAccessibility& scene, SceneNode* parent, QAccessible::Role role)
    : scene_(&scene), parent_(parent), role_(role) {}

SceneNode::~SceneNode() = default;

bool SceneNode::isValid() const { return scene_ != nullptr; }

QWindow* SceneNode::window() const { return scene_->Widget().windowHandle(); }

QAccessibleInterface* SceneNode::childAt(int x, int y) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if ((*it)->rect().contains(x, y)) return *it;
  return nullptr;
}

QAccessibleInterface* SceneNode::parent() const {
  if (parent_) return parent_;
  return QAccessible::queryAccessibleInterface(&scene_->Widget());
}

QAccessibleInterface* SceneNode::child(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int SceneNode::indexOfChild(const QAccessibleInterface* child) const {
  const auto it = std::find(children_.begin(), children_.end(), child);
  return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

QString SceneNode::text(QAccessible::Text t) const { return t == QAccessible::Name ? name_ : QString(); }

QRect SceneNode::rect() const { return scene_->ScreenRect(rect_); }

QAccessible::State SceneNode::state() const {
  QAccessible::State state;
  state.disabled = !enabled_;
  // A text with nothing to read is there, but not shown.
  if (rect_.isEmpty() || (role_ == QAccessible::StaticText && name_.isEmpty())) state.invisible = true;
  if (rect_.isEmpty()) state.offscreen = true;
  return state;
}

void* SceneNode::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface && role_ == QAccessible::Button)
    return static_cast<QAccessibleActionInterface*>(this);
  return nullptr;
}

QStringList SceneNode::actionNames() const {
  if (role_ != QAccessible::Button || !enabled_) return {};
  return {pressAction()};
}

void SceneNode::doAction(const QString& actionName) {
  if (role_ == QAccessible::Button && enabled_ && actionName == pressAction()) scene_->Press(*this);
}

// ---- The scene -----------------------------------------------------------------

struct SceneAccessibility::Found {
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  bool enabled = true;
  TLabel* label = nullptr;
  QAccessible::Role partRole = QAccessible::NoRole;
  std::vector<std::pair<QString, QRect>> parts;
};

namespace {

// What a described control is to a reader; NoRole for what it does not read.
SceneAccessibility::Found ReadControl(const TControl& control, const QRect& rect);

}  // namespace

SceneAccessibility::SceneAccessibility(SceneWidget& widget) : widget_(widget) {}

SceneAccessibility::~SceneAccessibility() {
  for (SceneNode* node : nodes_) Remove(node);
}

void SceneAccessibility::Described(bool whole) {
  if (!QAccessible::isActive() && !reading_) {
    // Nobody reads the scene: it is read again when someone asks.
    current_ = false;
    return;
  }
  // Current from here on: a reader told of a change may ask at once.
  const bool rebuild = whole || !current_;
  current_ = true;
  if (rebuild)
    Rebuild();
  else
    Reread();
  // Told once the tree holds what it tells of; what went, while its
  // parent is still there.
  for (SceneNode* node : gone_) {
    Announce(node, QAccessible::ObjectDestroyed);
    Remove(node);
  }
  gone_.clear();
  for (const auto& [node, type] : told_) {
    if (type == QAccessible::StateChanged) {
      if (!QAccessible::isActive()) continue;
      QAccessible::State changed;
      changed.disabled = true;
      QAccessibleStateChangeEvent event(node, changed);
      QAccessible::updateAccessibility(&event);
    } else {
      Announce(node, type);
    }
  }
  told_.clear();
}

const std::vector<SceneNode*>& SceneAccessibility::Nodes() {
  if (!current_) {
    // The description is current only within a refresh.
    reading_ = true;
    widget_.Present();
    reading_ = false;
  }
  return nodes_;
}

QRect SceneAccessibility::ScreenRect(const QRect& scene) const {
  const QRect local = widget_.WidgetRect(scene);
  return QRect(widget_.mapToGlobal(local.topLeft()), local.size());
}

void SceneAccessibility::Press(const SceneNode& node) {
  // Later, from the event loop, as a click comes: the click may open a
  // box, whose own loop must not run inside the reader's request.
  QTimer::singleShot(0, &widget_, [widget = &widget_, label = node.label_] {
    if (TLabel* target = label.get()) widget->ClickLabel(*target);
  });
}

namespace {

// The windowed control that a control is drawn in: itself, when windowed.
const TControl* HolderOf(const TControl& control) {
  return control.IsWindowed() ? &control : static_cast<const TControl*>(control.Parent());
}

// Whether a control is covered where it is drawn by a windowed control of
// another parent (a panel drawn above): what lies there is not seen. The
// sprites that walk over it hide it only for a moment, and do not count.
bool Covered(const TForm& form, const TControl& control, const QRect& rect) {
  const TControl* top = SceneWidget::ControlAt(form, rect.center());
  return top && top != &control && top != control.Parent() && HolderOf(*top) != HolderOf(control);
}

SceneAccessibility::Found ReadControl(const TControl& control, const QRect& rect) {
  SceneAccessibility::Found found;
  switch (LookOf(control)) {
    case ControlLook::Label: {
      const auto& label = static_cast<const TLabel&>(control);
      found.name = SceneWidget::CaptionText(label.Caption());
      if (label.OnClick) {
        found.role = QAccessible::Button;
        found.enabled = label.Enabled;
        found.label = const_cast<TLabel*>(&label);  // clicked through the model, as the mouse does
      } else {
        found.role = QAccessible::StaticText;
      }
      break;
    }
    case ControlLook::StatusBar: {
      const auto& bar = static_cast<const TStatusBar&>(control);
      found.role = QAccessible::StatusBar;
      found.partRole = QAccessible::StaticText;
      // Where each panel is drawn: the last one takes the rest of the bar.
      int left = 0;
      for (int i = 0; i < bar.PanelCount(); ++i) {
        const int right = i + 1 == bar.PanelCount() ? bar.Width() : std::min(bar.Width(), left + bar.PanelWidth(i));
        const QRect cell(rect.left() + left, rect.top() + 2, std::max(0, right - left - 2), bar.Height() - 2);
        found.parts.emplace_back(QString::fromStdString(bar.PanelText(i)), cell & rect);
        left = std::max(left, right);
      }
      break;
    }
    case ControlLook::ListBox: {
      const auto& list = static_cast<const TListBox&>(control);
      found.role = QAccessible::List;
      found.partRole = QAccessible::ListItem;
      int border = list.BorderStyle() == TBorderStyle::bsSingle ? 2 : 0;
      if (list.BevelKind() != TBevelKind::bkNone && list.BevelOuter() != TBevelCut::bvNone) ++border;
      const QRect inside = rect.adjusted(border, border, -border, -border);
      const int rowHeight = std::max(1, list.ItemHeight());
      int top = inside.top();
      for (const std::string& item : list.Items()) {
        found.parts.emplace_back(QString::fromStdString(item),
                                 QRect(inside.left(), top, inside.width(), rowHeight) & inside);
        top += rowHeight;
      }
      break;
    }
    default:
      break;
  }
  return found;
}

}  // namespace

// Every node made again from the description; a node whose control is
// still there keeps its identity, so that a reader hears what changed.
void SceneAccessibility::Rebuild() {
  std::vector<SceneNode*> old = std::move(nodes_);
  nodes_.clear();
  std::size_t next = 0;  // nodes keep the drawing order: a match is looked for from here
  // The description begins with the form, when there is one.
  const auto* form = widget_.DescribedCount() > 0 ? static_cast<const TForm*>(&widget_.DescribedControl(0)) : nullptr;
  for (std::size_t i = 1; i < widget_.DescribedCount(); ++i) {
    const TControl& control = widget_.DescribedControl(i);
    const Found found = ReadControl(control, widget_.DescribedRect(i));
    if (found.role == QAccessible::NoRole || Covered(*form, control, widget_.DescribedRect(i))) continue;
    SceneNode* node = nullptr;
    for (std::size_t j = next; j < old.size() && !node; ++j) {
      SceneNode* candidate = old[j];
      if (candidate && candidate->control_ == &control && candidate->life_.Alive() && candidate->role_ == found.role) {
        node = candidate;
        old[j] = nullptr;
        next = j + 1;
      }
    }
    const bool made = !node;
    if (made) {
      node = new SceneNode(*this, nullptr, found.role);
      node->control_ = &control;
      node->life_ = control.Life();
      QAccessible::registerAccessibleInterface(node);
      told_.emplace_back(node, QAccessible::ObjectCreated);
    }
    node->described_ = i;
    node->rect_ = widget_.DescribedRect(i);
    nodes_.push_back(node);
    Follow(*node, found, !made);
  }
  for (SceneNode* node : old)
    if (node) gone_.push_back(node);
}

// The same controls as before: only their texts and places may differ.
void SceneAccessibility::Reread() {
  std::vector<Found>& found = found_;
  found.clear();
  for (const SceneNode* node : nodes_) {
    found.push_back(ReadControl(widget_.DescribedControl(node->described_), widget_.DescribedRect(node->described_)));
    // A label that took or lost its click is another kind of node.
    if (found.back().role != node->role_) {
      Rebuild();
      return;
    }
  }
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    nodes_[i]->rect_ = widget_.DescribedRect(nodes_[i]->described_);
    Follow(*nodes_[i], found[i], true);
  }
}

// Brings a node up to what its control shows now; with `tell`, each change
// is told (a node just made is told as a whole).
void SceneAccessibility::Follow(SceneNode& node, const Found& now, bool tell) {
  if (node.name_ != now.name) {
    node.name_ = now.name;
    if (tell) told_.emplace_back(&node, QAccessible::NameChanged);
  }
  if (node.enabled_ != now.enabled) {
    node.enabled_ = now.enabled;
    if (tell) told_.emplace_back(&node, QAccessible::StateChanged);
  }
  node.label_.Reset(now.label);
  std::vector<SceneNode*>& parts = node.children_;
  const std::size_t common = std::min(parts.size(), now.parts.size());
  for (std::size_t i = 0; i < common; ++i) {
    SceneNode& part = *parts[i];
    part.rect_ = now.parts[i].second;
    if (part.name_ != now.parts[i].first) {
      part.name_ = now.parts[i].first;
      if (tell) told_.emplace_back(&part, QAccessible::NameChanged);
    }
  }
  while (parts.size() > now.parts.size()) {
    gone_.push_back(parts.back());
    parts.pop_back();
  }
  for (std::size_t i = parts.size(); i < now.parts.size(); ++i) {
    auto* part = new SceneNode(*this, &node, now.partRole);
    part->name_ = now.parts[i].first;
    part->rect_ = now.parts[i].second;
    QAccessible::registerAccessibleInterface(part);
    parts.push_back(part);
    if (tell) told_.emplace_back(part, QAccessible::ObjectCreated);
  }
}

void SceneAccessibility::Remove(SceneNode* node) {
  for (SceneNode* part : node->children_) Remove(part);
  node->children_.clear();
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(node));
}

}  // namespace vesk
