// The scene as a screen reader reads it, through Qt's accessibility
// interfaces on the offscreen platform: which controls become which nodes,
// that the nodes follow what the window shows, and that a button's press
// clicks its label as the mouse does.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OffscreenApplication.h"
#include "game/Unit1.h"
#include "kit/VeskWall.h"
#include "levels/Resources.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"

namespace vesk {
namespace {

std::string Name(QAccessibleInterface* node) { return node->text(QAccessible::Name).toStdString(); }

// Collects the direct children only, in the order the node numbers them; what lies inside a status
// bar or a list has to be asked of that node.
std::vector<QAccessibleInterface*> Children(QAccessibleInterface* node) {
  std::vector<QAccessibleInterface*> children;
  for (int i = 0; i < node->childCount(); ++i) children.push_back(node->child(i));
  return children;
}

// The nodes of one role, in order, by name.
std::vector<std::string> Named(QAccessibleInterface* node, QAccessible::Role role) {
  std::vector<std::string> names;
  for (QAccessibleInterface* child : Children(node))
    if (child->role() == role) names.push_back(Name(child));
  return names;
}

// The first direct child with this role and name, or nullptr, so a test can also check that a node
// is gone.
QAccessibleInterface* Find(QAccessibleInterface* node, QAccessible::Role role, const std::string& name) {
  for (QAccessibleInterface* child : Children(node))
    if (child->role() == role && Name(child) == name) return child;
  return nullptr;
}

// Stands in for the game behind the scene: label clicks are noted in the order they arrive and
// nothing else is acted on. The labels' own OnClick handlers are not run from here.
class RecordingInput final : public ISceneInput {
 public:
  void KeyDown(std::uint16_t, bool) override {}
  void KeyUp(std::uint16_t, bool) override {}
  void LabelClicked(TLabel& label) override { clicked.push_back(&label); }
  void WindowActivationChanged(bool) override {}
  std::vector<TLabel*> clicked;
};

// A 300 x 200 window with one panel over it.
class SceneTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(QApplication::instance(), nullptr);
    form = new TForm(nullptr);
    form->SetClientSize(300, 200);
    panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 300, 200);
    // The widget is given the form and the input by reference, so the form with its panel is built
    // first.
    widget = std::make_unique<SceneWidget>(*form, input);
    widget->show();
  }
  void TearDown() override {
    // The widget goes first because it was built on a reference to the form.
    widget.reset();
    form->Destroy();
  }

  template <class T>
  T* Add(TWinControl* parent, int left, int top, int width, int height) {
    auto* control = new T(form);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
  }
  TLabel* Button(int left, int top, const std::string& caption) {
    auto* label = Add<TLabel>(panel, left, top, 80, 20);
    label->SetCaption(caption);
    // The handler does nothing when run, but having one is what makes the label a button for the
    // reader; a label without it is read as plain text.
    label->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
    return label;
  }
  QAccessibleInterface* Root() { return QAccessible::queryAccessibleInterface(widget.get()); }

  RecordingInput input;
  TForm* form = nullptr;
  TPanel* panel = nullptr;
  std::unique_ptr<SceneWidget> widget;
};

TEST_F(SceneTree, EachControlAReaderReadsIsANodeOfItsRole) {
  // The doubled ampersand is a caption's way to write a plain one, so the node's name is expected
  // to have a single "&".
  Button(10, 10, "Save && go on");
  Add<TLabel>(panel, 10, 40, 80, 20)->SetCaption("A price");
  auto* bar = Add<TStatusBar>(panel, 0, 170, 300, 20);
  bar->SetPanels({{"Life: 20", 60}, {"", 40}, {"Score: ", 50}});
  auto* list = Add<TListBox>(panel, 200, 10, 90, 100);
  list->SetItems({"Knife", "Shield"});
  // Neither what is hidden nor a label under a panel drawn above it.
  Button(10, 70, "Hidden")->SetVisible(false);
  // Its parent is the form, not the panel, and the panel covers the whole 300 x 200 window, so the
  // label is expected in neither list of names below.
  auto* under = Add<TLabel>(form, 10, 100, 80, 20);
  under->SetCaption("Under the panel");
  under->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
  // A wall over a label's middle takes its clicks, but the label is seen.
  Button(100, 100, "Behind a wall");
  // The label spans 100 to 180 across and 100 to 120 down, with its middle at 140, 110; the wall
  // spans 130 to 150 and 105 to 115, so it covers the middle and leaves both ends in sight.
  Add<TVeskWall>(panel, 130, 105, 20, 10);

  QAccessibleInterface* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->role(), QAccessible::Window);
  // The names are compared in order, so this also fixes the order of the nodes and shows that
  // neither "Hidden" nor "Under the panel" slipped in.
  EXPECT_EQ(Named(root, QAccessible::Button), (std::vector<std::string>{"Save & go on", "Behind a wall"}));
  EXPECT_EQ(Named(root, QAccessible::StaticText), std::vector<std::string>{"A price"});
  ASSERT_EQ(Named(root, QAccessible::StatusBar).size(), 1u);
  ASSERT_EQ(Named(root, QAccessible::List).size(), 1u);

  QAccessibleInterface* status = Find(root, QAccessible::StatusBar, "");
  EXPECT_EQ(Named(status, QAccessible::StaticText), (std::vector<std::string>{"Life: 20", "", "Score: "}));
  EXPECT_FALSE(status->child(0)->state().invisible);
  EXPECT_TRUE(status->child(1)->state().invisible);  // nothing to read
  QAccessibleInterface* items = Find(root, QAccessible::List, "");
  EXPECT_EQ(Named(items, QAccessible::ListItem), (std::vector<std::string>{"Knife", "Shield"}));

  // Each node knows its parent and its place in it, and lies where it is drawn.
  for (int i = 0; i < root->childCount(); ++i) {
    // Going from parent to child and back must agree at both levels, since a reader walks the tree
    // in both directions.
    QAccessibleInterface* node = root->child(i);
    EXPECT_EQ(node->parent(), root);
    EXPECT_EQ(root->indexOfChild(node), i);
    for (int j = 0; j < node->childCount(); ++j) {
      EXPECT_EQ(node->child(j)->parent(), node);
      EXPECT_EQ(node->indexOfChild(node->child(j)), j);
      EXPECT_TRUE(node->rect().contains(node->child(j)->rect())) << Name(node->child(j));
    }
  }
  const QRect screen = Find(root, QAccessible::Button, "Save & go on")->rect();
  EXPECT_EQ(screen.size(), QSize(80, 20));
  // A node's rectangle is in screen coordinates, so the label's place in the window is mapped to
  // the screen before comparing.
  EXPECT_EQ(screen.topLeft(), widget->mapToGlobal(QPoint(10, 10)));
  // childAt takes a screen point as well, and must give the very node found by name.
  EXPECT_EQ(root->childAt(screen.center().x(), screen.center().y()), Find(root, QAccessible::Button, "Save & go on"));
}

TEST_F(SceneTree, NodesFollowWhatTheWindowShowsAndKeepTheirIdentity) {
  auto* bar = Add<TStatusBar>(panel, 0, 170, 300, 20);
  bar->SetPanels({{"Life: 20", 60}, {"Score: ", 50}});
  auto* list = Add<TListBox>(panel, 200, 10, 90, 100);
  auto* price = Add<TLabel>(panel, 10, 40, 80, 20);
  price->SetCaption("Knife $7");
  QAccessibleInterface* root = Root();
  QAccessibleInterface* status = Find(root, QAccessible::StatusBar, "");
  QAccessibleInterface* items = Find(root, QAccessible::List, "");
  ASSERT_NE(status, nullptr);
  ASSERT_NE(items, nullptr);
  // The id is kept to check, after all the changes, that the first panel's node is still the same
  // one to a reader.
  const QAccessible::Id life = QAccessible::uniqueId(status->child(0));
  EXPECT_EQ(items->childCount(), 0);

  // What the game changes between two frames.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> panels, listed, texts;
  };
  // The rows run in order on the same window and each builds on those before it. The three lists
  // give everything that should then be read, not only what the row changed: after "one lost" the
  // bar still reads "Life: 14" from the first row.
  const std::vector<Case> cases = {
      {"a statistic", [&] { bar->SetPanelText(0, "Life: 14"); }, {"Life: 14", "Score: "}, {}, {"Knife $7"}},
      {"an item picked up", [&] { list->SetItems({"Knife"}); }, {"Life: 14", "Score: "}, {"Knife"}, {"Knife $7"}},
      {"another",
       [&] {
         list->SetItems({"Knife", "Shield"});
       },
       {"Life: 14", "Score: "},
       {"Knife", "Shield"},
       {"Knife $7"}},
      {"one lost", [&] { list->SetItems({"Shield"}); }, {"Life: 14", "Score: "}, {"Shield"}, {"Knife $7"}},
      {"a caption", [&] { price->SetCaption("Sold"); }, {"Life: 14", "Score: "}, {"Shield"}, {"Sold"}},
      {"a label gone", [&] { price->SetVisible(false); }, {"Life: 14", "Score: "}, {"Shield"}, {}},
      {"the bar's panels",
       [&] {
         bar->SetPanels({{"Game over", 300}});
       },
       {"Game over"},
       {"Shield"},
       {}},
  };
  for (const Case& c : cases) {
    c.change();
    widget->Present();  // as the backend does after each of the game's entries
    // Compares the pointers, so a bar rebuilt with the same contents would fail here.
    EXPECT_EQ(Find(root, QAccessible::StatusBar, ""), status) << c.what;
    EXPECT_EQ(Named(status, QAccessible::StaticText), c.panels) << c.what;
    EXPECT_EQ(Named(items, QAccessible::ListItem), c.listed) << c.what;
    EXPECT_EQ(Named(root, QAccessible::StaticText), c.texts) << c.what;
  }
  // The bar went from two panels to one and its text changed twice, yet the first panel keeps its
  // id.
  EXPECT_EQ(QAccessible::uniqueId(status->child(0)), life);

  // A bar that goes takes its node with it.
  bar->SetVisible(false);
  widget->Present();
  EXPECT_EQ(Find(root, QAccessible::StatusBar, ""), nullptr);
  // The id belongs to the bar's first panel, so this shows that the nodes inside the bar go along
  // with it.
  EXPECT_EQ(QAccessible::accessibleInterface(life), nullptr);
}

TEST_F(SceneTree, APressClicksTheLabelAsAMouseClickInItsMiddleDoes) {
  TLabel* open = Button(10, 10, "Open");
  Button(10, 40, "Walled");
  // "Walled" spans 10 to 90 across and 40 to 60 down, so its middle is at 50, 50; the wall spans
  // 40 to 60 and 45 to 55 and takes a click there.
  Add<TVeskWall>(panel, 40, 45, 20, 10);  // over the middle of "Walled"
  TLabel* off = Button(10, 70, "Off");
  // A disabled label keeps its node, so that it can still be read; the end of the test checks that
  // it offers no press.
  off->Enabled = false;
  QAccessibleInterface* root = Root();

  struct Case {
    const char* name;
    std::vector<TLabel*> clicked;
  };
  // "Walled" offers a press like "Open", but no click is expected from it, because a press counts
  // as a click in the middle, where the wall lies.
  for (const Case& c : {Case{"Open", {open}}, Case{"Walled", {}}}) {
    input.clicked.clear();
    QAccessibleInterface* button = Find(root, QAccessible::Button, c.name);
    ASSERT_NE(button, nullptr) << c.name;
    QAccessibleActionInterface* action = button->actionInterface();
    ASSERT_NE(action, nullptr) << c.name;
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    // From the event loop, as a click comes, never within the reader's call.
    EXPECT_TRUE(input.clicked.empty()) << c.name;
    // Runs what the press left for the event loop; without it the list would still be empty for
    // "Open".
    QApplication::processEvents();
    EXPECT_EQ(input.clicked, c.clicked) << c.name;

    // The mouse in the middle of the button's rectangle does the same.
    input.clicked.clear();
    // The node's rectangle is on the screen, while a mouse event needs the point within the
    // widget.
    const QPointF middle = widget->mapFromGlobal(button->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, middle, middle, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The left button is named as the one that changed, but none is held any more, which is why
    // the held buttons differ from those of the press.
    QMouseEvent release(QEvent::MouseButtonRelease, middle, middle, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the clicks can be compared without running the event loop.
    QApplication::sendEvent(widget.get(), &press);
    QApplication::sendEvent(widget.get(), &release);
    EXPECT_EQ(input.clicked, c.clicked) << c.name;
  }

  QAccessibleInterface* disabled = Find(root, QAccessible::Button, "Off");
  ASSERT_NE(disabled, nullptr);
  EXPECT_TRUE(disabled->state().disabled);
  // The action interface is there even for a disabled button; it is the list of actions that is
  // empty.
  EXPECT_TRUE(disabled->actionInterface()->actionNames().isEmpty());

  // A label gone before the loop runs is not clicked.
  input.clicked.clear();
  Find(root, QAccessible::Button, "Open")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The label is destroyed between the press and the event loop, so the waiting click must notice
  // that its label is gone and not reach for it.
  open->Destroy();
  QApplication::processEvents();
  EXPECT_TRUE(input.clicked.empty());
}

// ---- The game's own window ---------------------------------------------------------

class GameTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backend is installed before the form is created and attached once the form exists;
    // Attach hands back the widget that shows it.
    backend.Install();
    std::optional<LoadError> error;
    form = TForm1::Create(Resources::Embedded(), error);
    ASSERT_TRUE(form) << (error ? error->ToString() : std::string());
    window = &backend.Attach(*form);
    window->show();
  }
  // This runs even when SetUp stopped at its assertion; the form is then empty and resetting it
  // does nothing.
  void TearDown() override {
    backend.Detach();
    form.reset();
  }

  // Declared before the form, so it is destroyed after it.
  QtBackend backend;
  Form1Ptr form;
  // Borrowed from the backend's Attach; the fixture does not delete it.
  SceneWidget* window = nullptr;
};

TEST_F(GameTree, TheStartPanelsEntriesArePressedIntoTheFirstLevel) {
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(QAccessible::Name).toStdString(), form->Caption);
  EXPECT_EQ(Named(root, QAccessible::Button),
            (std::vector<std::string>{"2 players Internet", "Single player", "Beginner's Level", "Enter Password"}));
  // Gathers the panel texts of every status bar the reader finds, bar by bar, into one list.
  const std::vector<std::string> bars = [&] {
    std::vector<std::string> texts;
    for (QAccessibleInterface* bar : Children(root))
      if (bar->role() == QAccessible::StatusBar)
        for (QAccessibleInterface* panel : Children(bar)) texts.push_back(Name(panel));
    return texts;
  }();
  std::vector<std::string> shown;
  // The same list taken from the controls themselves. The comparison needs the reader to meet
  // StatusBar1 before StatusEnemy1.
  for (const TStatusBar* bar : {form->StatusBar1.get(), form->StatusEnemy1.get()})
    for (int i = 0; i < bar->PanelCount(); ++i) shown.push_back(bar->PanelText(i));
  EXPECT_EQ(bars, shown);

  Find(root, QAccessible::Button, "Single player")
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  // The press is carried out from the event loop, so the panels have not changed until this has
  // run.
  QApplication::processEvents();
  EXPECT_TRUE(form->PnlVeskWorld->Visible());
  EXPECT_FALSE(form->PnlStart->Visible());
  // The start panel's four entries went with it, and the first level shows no label to press.
  EXPECT_TRUE(Named(root, QAccessible::Button).empty());
}

}  // namespace
}  // namespace vesk
