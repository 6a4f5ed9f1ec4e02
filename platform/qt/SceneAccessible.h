// What a screen reader is told of the scene. The scene is one widget that
// draws every control itself, so its controls have no widgets a client
// could read: their accessible tree is kept here from the description the
// kept frame draws, refreshed by the same refresh. A clickable label is a
// push button that clicks as the mouse does, a status bar holds its panels
// as labels, a list box holds its items; other captions are plain text.
//
// Nothing of it exists until an accessibility client asks for the window,
// and it is followed only while one is active: a game nobody reads costs
// nothing more.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/Classes.h"
#include "platform/Controls.h"

namespace vesk {

class SceneWidget;
class SceneNode;

// Lets Qt ask this file for the scene widget's interface; once is enough.
void InstallSceneAccessibility();

class SceneAccessibility {
 public:
  explicit SceneAccessibility(SceneWidget& widget);
  ~SceneAccessibility();
  SceneAccessibility(const SceneAccessibility&) = delete;
  SceneAccessibility& operator=(const SceneAccessibility&) = delete;

  // Told by each refresh, while every control of the description lives:
  // `whole` when the description was made anew (controls may have come or
  // gone), otherwise only the described controls' state changed.
  void Described(bool whole);

  // The scene's nodes in drawing order, up to date.
  const std::vector<SceneNode*>& Nodes();
  SceneWidget& Widget() const { return widget_; }
  // A node's rectangle on the screen.
  QRect ScreenRect(const QRect& scene) const;
  // Clicks the button's label from the event loop, as a mouse click does.
  void Press(const SceneNode& node);

  // What the description shows of one control, as a node holds it.
  struct Found;

 private:
  void Rebuild();
  void Reread();
  void Follow(SceneNode& node, const Found& now, bool tell);
  void Remove(SceneNode* node);

  SceneWidget& widget_;
  std::vector<SceneNode*> nodes_;
  // Up to date with the last refresh; otherwise read again when asked.
  bool current_ = false;
  bool reading_ = false;  // a refresh asked for by a reader
  // What a refresh found changed, told once the tree is whole again.
  std::vector<std::pair<SceneNode*, QAccessible::Event>> told_;
  std::vector<SceneNode*> gone_;
  std::vector<Found> found_;
};

// One node: a button, a text, a status bar, a list, or one of the panels of
// a bar or the items of a list. Registered with Qt, which hands out its id.
class SceneNode final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  SceneNode(SceneAccessibility& scene, SceneNode* parent, QAccessible::Role role);
  ~SceneNode() override;

  // QAccessibleInterface
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override { return static_cast<int>(children_.size()); }
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return role_; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleActionInterface: a button's press.
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  friend class SceneAccessibility;
  SceneAccessibility* scene_;
  SceneNode* parent_;
  QAccessible::Role role_;
  // The control shown, compared only, followed while `life` says it lives.
  const TControl* control_ = nullptr;
  LifeToken life_;
  std::size_t described_ = 0;  // its entry in the description
  QString name_;
  QRect rect_;  // scene pixels
  bool enabled_ = true;
  Ref<TLabel> label_;  // a button's
  std::vector<SceneNode*> children_;
};

}  // namespace vesk
