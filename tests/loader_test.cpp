// The level loader, fed from texts in memory: a small valid description and
// every kind of mistake a writer of the description can make.
#include "levels/Loader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Vesk.h"
#include "kit/VeskBadguy.h"
#include "kit/VeskItem.h"
#include "kit/VeskSpikes.h"
#include "kit/VeskWall.h"
#include "levels/CompiledRecords.h"
#include "levels/DescriptionFiles.h"
#include "levels/Resources.h"
#include "platform/Properties.h"
#include "platform/Timer.h"

namespace vesk {
namespace {

using Names = std::vector<std::string>;

// Gives "-" for a null pointer as well as for an object that is no TComponent, because
// dynamic_cast yields null in both cases. Callers can therefore pass a sender on without checking
// it first.
std::string NameOf(TObject* object) {
  auto* component = dynamic_cast<TComponent*>(object);
  return component ? component->Name() : "-";
}

// An uncompressed bottom-up 24-bit bitmap, all magenta.
std::vector<unsigned char> TinyBitmap(int width, int height) {
  // Each row is padded to a multiple of four bytes, as the bitmap format demands. A width of 3
  // gives (72 + 31) / 32 = 3 words, so 12 bytes, of which 9 are pixels; a width of 5 gives 16
  // bytes.
  const int rowBytes = ((width * 24 + 31) / 32) * 4;
  // The pixels follow a 14-byte file header and a 40-byte info header, hence 54. A 3 by 2 picture
  // takes 54 + 12 * 2 = 78 bytes.
  const int size = 54 + rowBytes * height;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size), 0);
  // Writes the lowest byte first by shifting, so the result is little-endian whatever the byte
  // order of the machine that runs the tests.
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(at + i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<std::uint32_t>(size));
  // The header fields sit at fixed offsets: 10 says where the pixels start, 14 how long the info
  // header is, 18 and 22 hold width and height. A positive height is what marks the rows as stored
  // bottom-up. Fields left at zero include the compression at 30, meaning none.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  bytes[26] = 1;   // planes
  bytes[28] = 24;  // bits per pixel
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(54 + y * rowBytes + x * 3);
      // Pixels are stored blue, green, red. Setting the first and third byte and leaving the
      // middle one at zero gives magenta.
      bytes[at] = 0xFF;
      bytes[at + 2] = 0xFF;
    }
  return bytes;
}

// Knows a handful of handlers by name and records what they are called with.
class StubBinder : public IDescriptionBinder {
 public:
  // Returns false and leaves the event untouched for a name it does not know, which the error
  // cases rely on to get "unknown handler". On success the event carries both the name, read back
  // through HandlerName, and a callable.
  bool FindNotifyHandler(std::string_view name, TNotifyEvent& event) override {
    if (name != "WallTouched" && name != "BadDied" && name != "FormCreated") return false;
    // The name is copied into the lambda because the string_view argument need not live as long as
    // the event. The lambda also holds this, so the binder has to outlive the objects whose events
    // it filled.
    event = TNotifyEvent(std::string(name), [this, handler = std::string(name)](TObject* sender) {
      calls.push_back(handler + ":" + NameOf(sender));
    });
    return true;
  }
  // Each kind of event has its own lookup with its own names. That is why OnBeforeFight:
  // WallTouched fails as an unknown handler although FindNotifyHandler knows WallTouched.
  bool FindBeforeFightHandler(std::string_view name, TBeforeFightEvent& event) override {
    if (name != "BeforeFight") return false;
    event = TBeforeFightEvent(std::string(name), [this](TObject*, bool&) { calls.push_back("BeforeFight"); });
    return true;
  }
  bool FindKeyHandler(std::string_view name, TKeyEvent& event) override {
    if (name != "KeyDown") return false;
    event = TKeyEvent(std::string(name), [](TObject*, std::uint16_t&, std::uint32_t) {});
    return true;
  }
  // Appends each name as the loader reports the object, so the list shows the order of creation
  // and not just the set of objects.
  void ObjectCreated(TComponent& object, std::int32_t) override { created.push_back(object.Name()); }

  // Entries from notify handlers have the form handler:sender, for example "WallTouched:Wall1";
  // BeforeFight is noted without its sender.
  Names calls;
  Names created;
};

// The include stands between two other objects so that the test can see the panel's contents
// created at that place and not at the end. ActiveControl names PnlTest before the line that
// brings it in, and the quoted caption holds a colon that YAML would otherwise take for a key.
const char* const kForm =
    R"(window: {name: Form1, Caption: Test window, ClientWidth: 200, ClientHeight: 150, ActiveControl: PnlTest, OnCreate: FormCreated, OnKeyDown: KeyDown}
objects:
  - {class: TLabel, name: Label1, rect: [1, 2, 30, 13], Caption: "Hi: there"}
  - {include: PnlTest}
  - {class: TTimer, name: Timer1, Interval: 91, Enabled: false}
)";

// PicTiny is the picture registered by the fixture. Box1 must come before Label2, which names it
// as its parent, and Box1 gives its colour as a plain number while the panel uses a colour name.
const char* const kPanel = R"(panel: {name: PnlTest, Align: alClient, Color: clNavy, Visible: false}
objects:
  # three scene objects, then a box with a label in it
  - {class: TVeskWall, name: Wall1, rect: [10, 20, 30, 40], Brush.Style: bsClear, OnObjectTouch: WallTouched}
  - {class: TVeskSpikes, name: Spikes1, rect: [50, 0, 10, 10], CRandom: false, Correct: 7}
  - {class: TVeskBadguy, name: Bad1, rect: [5, 5, 60, 60], Picture: PicTiny, Stats.PersonName: "Whack Penguin", OnDie: BadDied, Stats.LifePoints: -5, Stretch: true, OnBeforeFight: BeforeFight}
  - {class: TPanel, name: Box1, rect: [0, 300, 100, 30], Color: 11195903}
  - {class: TLabel, name: Label2, parent: Box1, rect: [7, 5, 90, 13], Caption: Code, Font.Style: [fsBold]}
)";

// Holds one window, one resource store and one recording binder for each test. A test puts its
// texts into the store, loads them into form and then inspects form and binder.
class LoaderTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for every test, so both registrations are repeated when
  // several tests run in one process, and they have to bear that.
  LoaderTest() {
    RegisterPlatformClasses();
    RegisterKitClasses();
    // EXPECT is needed here, since the ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(resources.AddBitmap("PicTiny", picture.data(), picture.size()));
  }
  // The window goes in the destructor's body, before the members are destroyed, so the binder and
  // the resources still exist while its components and their events are taken down.
  ~LoaderTest() override { form->Destroy(); }

  // The names under which the texts are stored matter: the loader looks for Form1.yaml by itself,
  // and for PnlTest.yaml because the window text includes PnlTest. An empty result means success.
  std::optional<LoadError> Load(const std::string& formText, const std::string& panelText) {
    resources.AddText("Form1.yaml", formText);
    resources.AddText("PnlTest.yaml", panelText);
    return LoadDescription(*form, resources, binder);
  }
  // Searches the components the window owns, at whatever depth they are shown. The result is null
  // both when no component has the name and when the one found is of another class, so a non-null
  // result vouches for name and type together.
  template <class T>
  T* Find(const std::string& name) const {
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (form->Components(i)->Name() == name) return dynamic_cast<T*>(form->Components(i));
    return nullptr;
  }
  // Lists direct children in their order within the parent. Controls inside a nested box do not
  // appear, unlike in Find, which goes by ownership.
  static Names ControlNames(const TWinControl& parent) {
    Names names;
    for (int i = 0; i < parent.ControlCount(); ++i) names.push_back(parent.Controls(i)->Name());
    return names;
  }

  // Declared before resources and therefore destroyed after it, so the bytes handed over in the
  // constructor stay valid for the store's whole life.
  std::vector<unsigned char> picture = TinyBitmap(3, 2);
  Resources resources;
  StubBinder binder;
  // Created without an owner, so nothing else deletes it; the destructor does. A test that
  // replaces the window must destroy the old one first.
  TForm* form = new TForm(nullptr);
};

TEST_F(LoaderTest, SmallDescriptionLoadsInOrderWithItsProperties) {
  const std::optional<LoadError> error = Load(kForm, kPanel);
  ASSERT_FALSE(error) << error->ToString();

  // The window comes first, then the objects in the order written, with the whole panel file
  // inserted at its include. Timer1 is therefore last, after Label2.
  EXPECT_EQ(binder.created,
            (Names{"Form1", "Label1", "PnlTest", "Wall1", "Spikes1", "Bad1", "Box1", "Label2", "Timer1"}));
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption, "Test window");
  EXPECT_EQ(form->ClientWidth(), 200);
  // Timer1 is missing because it is a component but no control. The panel's own children are
  // missing because their parent is the panel.
  EXPECT_EQ(ControlNames(*form), (Names{"Label1", "PnlTest"}));
  EXPECT_EQ(Find<TLabel>("Label1")->Caption(), "Hi: there");

  auto* panel = Find<TPanel>("PnlTest");
  ASSERT_NE(panel, nullptr);
  // The window's line names a panel that is described later, so this holds only if the name is
  // resolved after the objects exist.
  EXPECT_EQ(form->ActiveControl.get(), panel);
  EXPECT_FALSE(panel->Visible());
  EXPECT_EQ(panel->Color(), clNavy);
  EXPECT_EQ(panel->Width(), 200) << "aligned to the window's client area";
  EXPECT_EQ(panel->Height(), 150);
  // Label2 is absent since its parent key puts it into Box1.
  EXPECT_EQ(ControlNames(*panel), (Names{"Wall1", "Spikes1", "Bad1", "Box1"}));

  auto* wall = Find<TVeskWall>("Wall1");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->Left(), 10);
  EXPECT_EQ(wall->Top(), 20);
  EXPECT_EQ(wall->Width(), 30);
  EXPECT_EQ(wall->Height(), 40);
  EXPECT_EQ(wall->Brush().Style, TBrushStyle::bsClear);
  EXPECT_EQ(wall->Brush().Color, clBlack) << "not named, so the class's value";
  // The text writes no Tag for this wall, so the 1 is the value the class gives itself and the
  // loader must leave it alone.
  EXPECT_EQ(wall->Tag, 1);
  EXPECT_EQ(wall->OnObjectTouch.HandlerName(), "WallTouched");

  auto* spikes = Find<TVeskSpikes>("Spikes1");
  ASSERT_NE(spikes, nullptr);
  // Only Correct is written in the text, yet Total is 7 too: setting Correct beyond the current
  // total raises the total with it. CRandom: false has to stand before Correct for the 7 to be
  // kept, which the next test shows from both sides.
  EXPECT_EQ(spikes->Correct(), 7);
  EXPECT_EQ(spikes->Total, 7);

  auto* bad = Find<TVeskBadguy>("Bad1");
  ASSERT_NE(bad, nullptr);
  ASSERT_NE(bad->Picture(), nullptr);
  // The text gives 60 by 60, while TinyBitmap(3, 2) is 3 by 2. Setting Picture after rect replaces
  // the size but not the position, so Left stays 5.
  EXPECT_EQ(bad->Width(), 3) << "the picture's size wins over the rectangle";
  EXPECT_EQ(bad->Height(), 2);
  EXPECT_EQ(bad->Left(), 5);
  EXPECT_TRUE(bad->Stretch());
  EXPECT_EQ(bad->Stats()->PersonName, "Whack Penguin");
  // A negative life is taken as written. Further down the empty call list shows that this did not
  // count as a death.
  EXPECT_EQ(bad->GetLife(), -5);
  EXPECT_EQ(bad->OnBeforeFight.HandlerName(), "BeforeFight");

  auto* label = Find<TLabel>("Label2");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), Find<TPanel>("Box1"));
  EXPECT_EQ(label->Caption(), "Code");
  EXPECT_TRUE(label->Font().Bold);
  // The number written in the text arrives unchanged, without a detour through the colour names.
  EXPECT_EQ(Find<TPanel>("Box1")->Color(), 11195903);

  auto* timer = Find<TTimer>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), 91);
  EXPECT_FALSE(timer->Enabled());

  // The list being empty also shows that loading binds OnCreate without raising it, as FormCreated
  // would have left an entry.
  EXPECT_TRUE(binder.calls.empty()) << "writing the life directly raises no OnDie";
  // Raising the events by hand proves that they hold working callables bound to the right
  // handlers, which the handler names alone would not show.
  wall->OnObjectTouch(wall);
  bad->OnDie(bad);
  form->OnCreate(form);
  EXPECT_EQ(binder.calls, (Names{"WallTouched:Wall1", "BadDied:Bad1", "FormCreated:Form1"}));
}

// Setters have side effects on one another, so the loader must not sort or group the properties.
// Early and Late carry the same two values in opposite order and have to end up different.
TEST_F(LoaderTest, PropertiesApplyInTheOrderWritten) {
  const std::optional<LoadError> error = Load("window: {name: Form1}\nobjects:\n  - {include: PnlTest}\n",
                                              R"(panel: {name: PnlTest}
objects:
  - {class: TVeskWall, name: Wall1, rect: [0, 0, 30, 30]}
  - {class: TVesk, name: Vesk, rect: [40, 0, 20, 20], About: someone else, Continues: 5}
  - {class: TVeskItem, name: Item1, rect: [80, 0, 10, 10]}
  - {class: TVeskSpikes, name: Early, Correct: 7, CRandom: false}
  - {class: TVeskSpikes, name: Late, CRandom: false, Correct: 7}
  - {class: TVeskWall, name: Moved, rect: [1, 2, 3, 4], Left: 50, Width: 9}
)");
  ASSERT_FALSE(error) << error->ToString();
  auto* early = Find<TVeskSpikes>("Early");
  // With CRandom still true, writing 7 leads to a random number from 1 to the total of 5 instead.
  // Switching CRandom off afterwards does not bring the 7 back, so a range is checked here and not
  // a value.
  EXPECT_GE(early->Correct(), 1) << "drawn while CRandom was still true";
  EXPECT_LE(early->Correct(), 5);
  EXPECT_EQ(early->Total, 5);
  EXPECT_EQ(Find<TVeskSpikes>("Late")->Correct(), 7);
  // rect counts as a property in its place: it sets 1, 2, 3, 4 first, then Left and Width
  // overwrite their parts with 50 and 9, and Top keeps the 2.
  auto* moved = Find<TVeskWall>("Moved");
  EXPECT_EQ(moved->Left(), 50);
  EXPECT_EQ(moved->Top(), 2);
  EXPECT_EQ(moved->Width(), 9);

  auto* vesk = Find<TVesk>("Vesk");
  EXPECT_EQ(vesk->Continues, 5);
  // Writing About is accepted without an error, but the text does not stick.
  EXPECT_NE(vesk->About(), "someone else");
  // Placed before the objects described after it existed.
  Names scene;
  // The list holds Wall1 and the object itself but none of the four objects written after it. It
  // reflects the moment at which Vesk was placed, so creation and placement must go object by
  // object.
  for (int i = 0; i < vesk->SceneObjects->Count(); ++i) scene.push_back(NameOf(vesk->SceneObjects->Objects(i)));
  EXPECT_EQ(scene, (Names{"Wall1", "Vesk"}));
}

// One faulty description and the report expected for it. Either text may be null to take the
// standard one, so a case spells out just the part that is wrong.
struct ErrorCase {
  const char* what;
  const char* formText;   // null: the standard window file
  const char* panelLine;  // line 4 of the panel file, after three standard lines; or
                          // the whole panel file when it starts with "panel:"
  const char* file;
  int line;
  // Empty when the fault strikes before a name is known, as with a list entry that is no map or a
  // text that YAML cannot parse.
  const char* object;
  const char* message;  // a part of the message
};

const char* const kPlainForm = "window: {name: Form1}\nobjects:\n  - {include: PnlTest}\n";
// Has to stay exactly three lines, each ended by a line break, or the line numbers in the error
// table no longer fit. Wall1 is there for the cases that need a name already taken or a parent
// that is no box.
const char* const kPanelHead =
    "panel: {name: PnlTest}\nobjects:\n  - {class: TVeskWall, name: Wall1, rect: [0, 0, 30, 30]}\n";

// googletest finds this by argument-dependent lookup and prints the case's title in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what; }

// Takes over the fixture with its resources, binder and Load, and adds the parameter, so each case
// runs on a fresh window.
class LoaderErrors : public LoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoaderErrors, AreReportedWithFileLineAndObject) {
  const ErrorCase& c = GetParam();
  std::string panel = kPanelHead;
  // rfind with position 0 can match only at the start, which makes it a test for the prefix. A
  // null panelLine passes both branches and leaves the valid head, as needed by cases whose fault
  // is in the window text.
  if (c.panelLine && std::string(c.panelLine).rfind("panel:", 0) == 0)
    panel = c.panelLine;
  else if (c.panelLine)
    panel += std::string("  - ") + c.panelLine + "\n";
  std::optional<LoadError> error = Load(c.formText ? c.formText : kPlainForm, panel);
  // Stops here if loading succeeded, since the lines below read through the optional.
  ASSERT_TRUE(error) << c.what;
  EXPECT_EQ(error->file, c.file);
  EXPECT_EQ(error->line, c.line);
  EXPECT_EQ(error->object, c.object);
  EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
  // The readable form must begin with file and line, for example "levels/PnlTest.yaml:4: ", so the
  // position is compared at offset 0 and not just searched for.
  const std::string text = error->ToString();
  EXPECT_EQ(text.rfind("levels/" + std::string(c.file) + ":" + std::to_string(c.line) + ": ", 0), 0u) << text;
  // An empty name would be found in any text, so the check is made only when there is a name to
  // look for.
  if (*c.object) {
    EXPECT_NE(text.find(c.object), std::string::npos) << text;
  }
}

// The fields run: title, window text, panel line or file, reported file, line, object, part of the
// message. In the layout cases the sum leaves the range by a little: 19 + 2147483647 = 2147483666
// for two bars, -2147483648 - 1 for the negative ones, and -10 - 2147483647 = -2147483657 for the
// room left to the client panel. The error is charged to the object that tips the sum, so Bar2 or
// PnlTest and not Bar1.
const ErrorCase kErrorCases[] = {
    {"unknown class", nullptr, "{class: TVeskTable, name: Table1}", "PnlTest.yaml", 4, "Table1",
     "unknown class 'TVeskTable'"},
    {"unknown property", nullptr, "{class: TVeskWall, name: Wall2, Colour: clRed}", "PnlTest.yaml", 4, "Wall2",
     "unknown property 'Colour'"},
    {"property of another class", nullptr, "{class: TVeskWall, name: Wall2, Total: 5}", "PnlTest.yaml", 4, "Wall2",
     "unknown property 'Total'"},
    {"property given twice", nullptr, "{class: TVeskWall, name: Wall2, Tag: 1, Tag: 2}", "PnlTest.yaml", 4, "Wall2",
     "twice"},
    {"duplicate name", nullptr, "{class: TVeskWall, name: Wall1}", "PnlTest.yaml", 4, "Wall1", "used twice"},
    {"name of the panel", nullptr, "{class: TVeskWall, name: PnlTest}", "PnlTest.yaml", 4, "PnlTest", "used twice"},
    {"malformed integer", nullptr, "{class: TVeskSpikes, name: S1, Total: 5x}", "PnlTest.yaml", 4, "S1",
     "'5x' is no 32-bit integer"},
    {"fraction", nullptr, "{class: TVeskSpikes, name: S1, Total: 1.5}", "PnlTest.yaml", 4, "S1", "no 32-bit integer"},
    {"integer out of range", nullptr, "{class: TVeskSpikes, name: S1, Total: 2147483648}", "PnlTest.yaml", 4, "S1",
     "no 32-bit integer"},
    {"integer with a blank", nullptr, R"({class: TVeskSpikes, name: S1, Total: " 5"})", "PnlTest.yaml", 4, "S1",
     "no 32-bit integer"},
    {"empty integer", nullptr, R"({class: TVeskSpikes, name: S1, Total: ""})", "PnlTest.yaml", 4, "S1",
     "no 32-bit integer"},
    {"bad bool", nullptr, "{class: TVeskSpikes, name: S1, CRandom: yes}", "PnlTest.yaml", 4, "S1",
     "neither true nor false"},
    {"unknown colour", nullptr, "{class: TVeskWall, name: Wall2, Brush.Color: clPink}", "PnlTest.yaml", 4, "Wall2",
     "unknown colour 'clPink'"},
    {"unknown enum value", nullptr, "{class: TVeskWall, name: Wall2, Brush.Style: bsPolkaDots}", "PnlTest.yaml", 4,
     "Wall2", "bsPolkaDots"},
    {"unknown font style", nullptr, "{class: TLabel, name: Label1, Font.Style: [fsHuge]}", "PnlTest.yaml", 4, "Label1",
     "fsHuge"},
    {"unknown picture", nullptr, "{class: TVeskItem, name: Item1, Picture: PicNothing}", "PnlTest.yaml", 4, "Item1",
     "unknown picture 'PicNothing'"},
    {"unknown handler", nullptr, "{class: TVeskTrigger, name: T1, OnTrigger: NoSuchHandler}", "PnlTest.yaml", 4, "T1",
     "unknown handler 'NoSuchHandler'"},
    {"handler of the wrong kind", nullptr, "{class: TVeskBadguy, name: B1, OnBeforeFight: WallTouched}", "PnlTest.yaml",
     4, "B1", "unknown handler 'WallTouched'"},
    {"rect of three numbers", nullptr, "{class: TVeskWall, name: Wall2, rect: [1, 2, 3]}", "PnlTest.yaml", 4, "Wall2",
     "rect is [Left, Top, Width, Height]"},
    {"rect with a word", nullptr, "{class: TVeskWall, name: Wall2, rect: [1, 2, x, 4]}", "PnlTest.yaml", 4, "Wall2",
     "'x' is no 32-bit integer"},
    {"unknown parent", nullptr, "{class: TLabel, name: Label1, parent: Nobody}", "PnlTest.yaml", 4, "Label1",
     "parent 'Nobody'"},
    {"parent that is no box", nullptr, "{class: TLabel, name: Label1, parent: Wall1}", "PnlTest.yaml", 4, "Label1",
     "parent 'Wall1'"},
    {"object without a class", nullptr, "{name: Wall2, rect: [0, 0, 1, 1]}", "PnlTest.yaml", 4, "Wall2", "no class"},
    {"object that is no map", nullptr, "just a text", "PnlTest.yaml", 4, "", "map"},
    {"YAML syntax error", nullptr, "{class: TVeskWall, name: Wall2, rect: [1, 2}", "PnlTest.yaml", 4, "", "YAML"},
    {"missing include file", "window: {name: Form1}\nobjects:\n  - {class: TLabel, name: L1}\n  - {include: PnlGone}\n",
     nullptr, "Form1.yaml", 4, "PnlGone", "PnlGone.yaml"},
    {"unknown window property", "window: {name: Form1, Colour: clRed}\nobjects:\n  - {include: PnlTest}\n", nullptr,
     "Form1.yaml", 1, "Form1", "unknown property 'Colour'"},
    {"active control that does not exist", "window: {name: Form1, ActiveControl: PnlNone}\nobjects: []\n", nullptr,
     "Form1.yaml", 1, "Form1", "PnlNone"},
    {"objects that are no list", "window: {name: Form1}\nobjects: {a: 1}\n", nullptr, "Form1.yaml", 2, "Form1", "list"},
    {"panel named unlike its file", nullptr, "panel: {name: PnlOther}\nobjects: []\n", "PnlTest.yaml", 1, "PnlTest",
     "named PnlTest"},
    // Nodes of the wrong kind: the reader checks each before it looks inside.
    {"panel that is a plain value", nullptr, "panel: PnlTest\nobjects: []\n", "PnlTest.yaml", 1, "PnlTest",
     "'panel:' entry that is a map"},
    {"panel that is a list", nullptr, "panel: [PnlTest]\nobjects: []\n", "PnlTest.yaml", 1, "PnlTest",
     "'panel:' entry that is a map"},
    {"panel file that is a list", nullptr, "panel:\n- [PnlTest]\n", "PnlTest.yaml", 2, "PnlTest",
     "'panel:' entry that is a map"},
    {"panel without a value", nullptr, "panel:\nobjects: []\n", "PnlTest.yaml", 1, "PnlTest", "'panel:' entry"},
    {"window that is a plain value", "window: Form1\nobjects: []\n", nullptr, "Form1.yaml", 1, "Form1",
     "'window:' entry that is a map"},
    {"window that is a list", "window: [a, b]\nobjects: []\n", nullptr, "Form1.yaml", 1, "Form1",
     "'window:' entry that is a map"},
    {"window file that is a list", "- window\n- objects\n", nullptr, "Form1.yaml", 1, "Form1", "'window:' entry"},
    {"class that is a list", nullptr, "{class: [TVeskWall], name: Wall2}", "PnlTest.yaml", 4, "Wall2",
     "expected a single value"},
    {"name that is a map", nullptr, "{class: TVeskWall, name: {a: 1}}", "PnlTest.yaml", 4, "",
     "expected a single value"},
    {"key that is a list", nullptr, "{class: TVeskWall, name: Wall2, [Tag]: 1}", "PnlTest.yaml", 4, "Wall2",
     "a key must be a plain name"},
    {"value that is a map", nullptr, "{class: TVeskWall, name: Wall2, Tag: {a: 1}}", "PnlTest.yaml", 4, "Wall2",
     "expected a single value"},
    {"empty value", nullptr, "{class: TVeskWall, name: Wall2, Tag: }", "PnlTest.yaml", 4, "Wall2",
     "expected a single value"},
    {"status panels that are a map", nullptr, "{class: TStatusBar, name: Bar1, Panels: {a: 1}}", "PnlTest.yaml", 4,
     "Bar1", "Panels is a list"},
    {"status panel of three values", nullptr, "{class: TStatusBar, name: Bar1, Panels: [[a, 1, 2]]}", "PnlTest.yaml", 4,
     "Bar1", "[text, width]"},
    {"status panel that is a plain value", nullptr, "{class: TStatusBar, name: Bar1, Panels: [a]}", "PnlTest.yaml", 4,
     "Bar1", "[text, width]"},
    {"font style that is a plain value", nullptr, "{class: TLabel, name: Label1, Font.Style: fsBold}", "PnlTest.yaml",
     4, "Label1", "a font style is a list"},
    {"rect that is a map", nullptr, "{class: TVeskWall, name: Wall2, rect: {a: 1}}", "PnlTest.yaml", 4, "Wall2",
     "rect is [Left, Top, Width, Height]"},
    {"include that is a list", "window: {name: Form1}\nobjects:\n  - {include: [PnlTest]}\n", nullptr, "Form1.yaml", 3,
     "", "expected a single value"},
    {"include with more keys", "window: {name: Form1}\nobjects:\n  - {include: PnlTest, Tag: 1}\n", nullptr,
     "Form1.yaml", 3, "PnlTest", "nothing else"},
    // Layouts that would leave the 32-bit range.
    {"status bars higher than the range",
     "window: {name: Form1, ClientHeight: 100}\nobjects:\n"
     "  - {class: TStatusBar, name: Bar1, rect: [0, 0, 10, 19], Align: alTop}\n"
     "  - {class: TStatusBar, name: Bar2, rect: [0, 0, 10, 2147483647], Align: alTop}\n"
     "  - {include: PnlTest}\n",
     nullptr, "Form1.yaml", 4, "Bar2", "32-bit range"},
    {"status bars lower than the range",
     "window: {name: Form1}\nobjects:\n"
     "  - {class: TStatusBar, name: Bar1, Height: -2147483648, Align: alTop}\n"
     "  - {class: TStatusBar, name: Bar2, Height: -1, Align: alTop}\n",
     nullptr, "Form1.yaml", 4, "Bar2", "32-bit range"},
    {"client room beyond the range",
     "window: {name: Form1, ClientHeight: -10}\nobjects:\n"
     "  - {class: TStatusBar, name: Bar1, Height: 2147483647, Align: alTop}\n"
     "  - {include: PnlTest}\n",
     "panel: {name: PnlTest, Align: alClient}\nobjects: []\n", "PnlTest.yaml", 1, "PnlTest", "32-bit range"},
    // An integer is an optional sign and digits, nothing else.
    {"integer with text after a NUL", nullptr, R"({class: TVeskSpikes, name: S1, Total: "20\0junk"})", "PnlTest.yaml",
     4, "S1", "'20\\x00junk' is no 32-bit integer"},
    {"integer with a trailing blank", nullptr, R"({class: TVeskSpikes, name: S1, Total: "20 "})", "PnlTest.yaml", 4,
     "S1", "no 32-bit integer"},
    {"sign alone", nullptr, "{class: TVeskSpikes, name: S1, Total: -}", "PnlTest.yaml", 4, "S1", "no 32-bit integer"},
    {"two signs", nullptr, "{class: TVeskSpikes, name: S1, Total: +-5}", "PnlTest.yaml", 4, "S1", "no 32-bit integer"},
    {"hexadecimal", nullptr, "{class: TVeskSpikes, name: S1, Total: 0x10}", "PnlTest.yaml", 4, "S1",
     "no 32-bit integer"},
    {"below the range", nullptr, "{class: TVeskSpikes, name: S1, Total: -2147483649}", "PnlTest.yaml", 4, "S1",
     "no 32-bit integer"},
    {"far beyond the range", nullptr, "{class: TVeskSpikes, name: S1, Total: 99999999999999999999999}", "PnlTest.yaml",
     4, "S1", "no 32-bit integer"},
    // class, name and parent once each.
    {"class given twice", nullptr, "{class: TVeskWall, name: Wall2, class: TLabel}", "PnlTest.yaml", 4, "Wall2",
     "'class' is given twice"},
    {"name given twice", nullptr, "{class: TVeskWall, name: Wall2, name: Wall3}", "PnlTest.yaml", 4, "Wall2",
     "'name' is given twice"},
    {"parent given twice", "window: {name: Form1}\nobjects:\n  - {include: PnlTest}\n",
     "panel: {name: PnlTest}\nobjects:\n  - {class: TPanel, name: Box1}\n"
     "  - {class: TLabel, name: Label1, parent: Box1, parent: Box1}\n",
     "PnlTest.yaml", 4, "Label1", "'parent' is given twice"},
    {"window name given twice", "window: {name: Form1, name: Form2}\nobjects: []\n", nullptr, "Form1.yaml", 1, "Form1",
     "'name' is given twice"},
};

// Runs the test once for each row of the table. The lambda turns the title into the test's name,
// so a failing case can be picked out by a filter.
INSTANTIATE_TEST_SUITE_P(Description, LoaderErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           std::string name;
                           // Test names may hold just letters, digits and underscores, so "rect of
                           // three numbers" becomes rect_of_three_numbers. Two titles that differ
                           // only in punctuation would collide, and googletest refuses duplicate
                           // names. The cast matters because isalnum is undefined for negative
                           // char values.
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(LoaderTest, IntegersTakeAnOptionalSignAndTheWholeRange) {
  // Both ends of the range are included, and 007 shows that a leading zero does not switch to
  // octal. The error table holds the neighbours just outside, 2147483648 and -2147483649.
  struct {
    const char* written;
    std::int32_t value;
  } const cases[] = {{"+5", 5}, {"-0", 0}, {"007", 7}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) {
    // Each case needs an empty window, as the names from the previous round are still in the old
    // one. The new window goes into the same member, so the destructor frees the last one.
    form->Destroy();
    form = new TForm(nullptr);
    // The number is written in quotes, so it reaches the integer reader as a string, sign and
    // zeros included.
    const std::string panel = std::string(kPanelHead) + "  - {class: TVeskWall, name: W, Tag: \"" + c.written + "\"}\n";
    const std::optional<LoadError> error = Load(kPlainForm, panel);
    ASSERT_FALSE(error) << c.written << ": " << error->ToString();
    EXPECT_EQ(Find<TVeskWall>("W")->Tag, c.value) << c.written;
  }
}

// The loader has to find class, name and parent before it creates the object and applies the rest.
// In the first entry rect comes before the class, in the second Caption comes before everything.
TEST_F(LoaderTest, ClassNameAndParentMayStandAnywhereInTheObject) {
  const std::optional<LoadError> error = Load(kPlainForm, R"(panel: {name: PnlTest}
objects:
  - {rect: [0, 300, 100, 30], name: Box1, class: TPanel}
  - {Caption: Code, parent: Box1, class: TLabel, name: Label2}
)");
  ASSERT_FALSE(error) << error->ToString();
  ASSERT_NE(Find<TLabel>("Label2"), nullptr);
  EXPECT_EQ(Find<TLabel>("Label2")->Parent(), Find<TPanel>("Box1"));
  EXPECT_EQ(Find<TLabel>("Label2")->Caption(), "Code");
}

// Many walls with a box and its label among them: every one in place, in
// order, the non-windowed controls before the box, and all of them gone again
// with the window.
TEST_F(LoaderTest, ALargePanelLoadsInOrder) {
  constexpr int kWalls = 40000;
  std::string panel = "panel: {name: PnlTest}\nobjects:\n";
  for (int i = 0; i < kWalls; ++i) {
    // Spreads the walls over rows of 600, so each has its own position: wall 1234 lies at 1234 %
    // 600 = 34 and 1234 / 600 = 2.
    panel += "  - {class: TVeskWall, name: W" + std::to_string(i) + ", rect: [" + std::to_string(i % 600) + ", " +
             std::to_string(i / 600) + ", 1, 1]}\n";
    // The box is written right after W20000, so 19999 walls still follow it in the text. They have
    // to be inserted in front of it, since it is windowed and they are not.
    if (i == kWalls / 2) panel += "  - {class: TPanel, name: Box1}\n  - {class: TLabel, name: L1, parent: Box1}\n";
  }
  const std::optional<LoadError> error = Load(kPlainForm, panel);
  ASSERT_FALSE(error) << error->ToString();
  auto* pnl = Find<TPanel>("PnlTest");
  // The walls and Box1. L1 is not counted because it sits inside the box.
  ASSERT_EQ(pnl->ControlCount(), kWalls + 1);
  // ASSERT ends the test at the first wall out of place, where EXPECT could report tens of
  // thousands.
  for (int i = 0; i < kWalls; ++i) ASSERT_EQ(pnl->Controls(i)->Name(), "W" + std::to_string(i));
  EXPECT_EQ(pnl->Controls(kWalls)->Name(), "Box1");
  EXPECT_EQ(Find<TLabel>("L1")->Parent(), Find<TPanel>("Box1"));
  // The window owns the walls and also PnlTest, Box1 and L1, nested or not, which makes the 3.
  EXPECT_EQ(form->ComponentCount(), kWalls + 3);
}

// Windowed controls stay behind the others whatever the order of insertion
// and removal.
TEST(ControlOrder, NonWindowedControlsStayInFrontOfWindowedOnes) {
  auto* form = new TForm(nullptr);
  // The window is passed as owner, which does not make it the parent: no control is listed until
  // SetParent is called.
  auto* box1 = new TPanel(form);
  auto* label1 = new TLabel(form);
  auto* box2 = new TPanel(form);
  auto* label2 = new TLabel(form);
  auto* label3 = new TLabel(form);
  box1->SetName("Box1");
  box2->SetName("Box2");
  label1->SetName("L1");
  label2->SetName("L2");
  label3->SetName("L3");
  auto names = [&] {
    Names out;
    for (int i = 0; i < form->ControlCount(); ++i) out.push_back(form->Controls(i)->Name());
    return out;
  };
  box1->SetParent(form);
  label1->SetParent(form);
  box2->SetParent(form);
  label2->SetParent(form);
  // Inserted as Box1, L1, Box2, L2. Each label goes behind the labels already there but in front
  // of the first box, and both groups keep their own order.
  EXPECT_EQ(names(), (Names{"L1", "L2", "Box1", "Box2"}));
  // A null parent takes the label out of the list without destroying it, so it can be put back
  // further down.
  label1->SetParent(nullptr);
  label3->SetParent(form);
  EXPECT_EQ(names(), (Names{"L2", "L3", "Box1", "Box2"}));
  // Destroying a box shrinks the rear group. L1, inserted next, must still land behind L3 and in
  // front of Box2, which fails if the boundary between the groups is not moved along.
  box1->Destroy();
  label1->SetParent(form);
  EXPECT_EQ(names(), (Names{"L2", "L3", "L1", "Box2"}));
  label2->Destroy();
  // Moving a label straight to another parent has to take it out of the window's front group, just
  // as removing it does.
  label3->SetParent(box2);
  // The old label is gone, so the pointer gets a new object with a name of its own.
  label2 = new TLabel(form);
  label2->SetName("L4");
  label2->SetParent(form);
  EXPECT_EQ(names(), (Names{"L1", "L4", "Box2"}));
  form->Destroy();
}

// Laid out directly, past what the loader lets through: positions are held
// at the edge of the range instead of overflowing.
TEST(Layout, RealignHoldsPositionsInsideTheRange) {
  // Top bars stack downwards and the client panel takes what is left. Plain: 19 + 19 = 38 and 700
  // - 38 = 662. With 19 and INT32_MAX the top is held at INT32_MAX, while 700 - INT32_MAX still
  // fits and is not held. With INT32_MIN and -1 the top is held at INT32_MIN, and 0 + 2147483648
  // is held at INT32_MAX. In the last case -10 - INT32_MAX falls below the range and becomes
  // INT32_MIN.
  struct {
    const char* what;
    std::int32_t clientHeight;
    std::vector<std::int32_t> topHeights;
    std::int32_t expectedClientTop;
    std::int32_t expectedClientHeight;
  } const cases[] = {
      {"plain", 700, {19, 19}, 38, 662},
      {"top bars beyond the range", 700, {19, INT32_MAX}, INT32_MAX, 700 - INT32_MAX},
      {"top bars below the range", 0, {INT32_MIN, -1}, INT32_MIN, INT32_MAX},
      {"client room beyond the range", -10, {INT32_MAX}, INT32_MAX, INT32_MIN},
  };
  for (const auto& c : cases) {
    auto* form = new TForm(nullptr);
    form->SetClientSize(100, c.clientHeight);
    for (std::int32_t height : c.topHeights) {
      auto* bar = new TStatusBar(form);
      bar->SetParent(form);
      bar->Align = TAlign::alTop;
      bar->SetHeight(height);
    }
    auto* client = new TPanel(form);
    client->SetParent(form);
    client->Align = TAlign::alClient;
    // Two truth values that must differ: LayoutOverflow returns null for the plain case and
    // something else for the others. It is asked before Realign, while the heights are still as
    // they were set.
    EXPECT_NE(form->LayoutOverflow() == nullptr, std::string(c.what) != "plain") << c.what;
    form->Realign();
    EXPECT_EQ(client->Top(), c.expectedClientTop) << c.what;
    EXPECT_EQ(client->Height(), c.expectedClientHeight) << c.what;
    EXPECT_EQ(client->Width(), 100) << c.what;
    form->Destroy();
  }
}

// Nothing has been stored yet at the first call, so the window file itself cannot be found.
TEST_F(LoaderTest, MissingWindowFileAndEmptyFileAreErrorsToo) {
  std::optional<LoadError> missing = LoadDescription(*form, resources, binder);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->file, "Form1.yaml");
  // Zero stands for no line, and ToString then leaves the number out: the file name is followed
  // directly by a colon and a blank.
  EXPECT_EQ(missing->line, 0);
  EXPECT_EQ(missing->ToString().rfind("levels/Form1.yaml: ", 0), 0u) << missing->ToString();

  // The same window is used again after the failed attempt. An empty text is a file that exists
  // but has no window entry, and the message has to say so.
  std::optional<LoadError> empty = Load("", kPanel);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->file, "Form1.yaml");
  EXPECT_NE(empty->message.find("window"), std::string::npos) << empty->message;
}

// Everything a record holds, as one line per record, for comparing.
std::vector<std::string> Dump(std::span<const ObjectRecord> objects) {
  std::vector<std::string> lines;
  for (const ObjectRecord& object : objects) {
    // The parent is held as a number, not as a name. File and line are part of the dump, so two
    // descriptions with the same values but shifted lines compare as different.
    std::string line = std::string(object.className) + "|" + std::string(object.name) + "|" +
                       std::to_string(object.parent) + "|" + std::string(object.file) + ":" +
                       std::to_string(object.line);
    for (const PropertyRecord& p : object.properties) {
      // The integer and the text are written whatever the kind, so a stray value in a field the
      // kind does not use shows up too. Building strings from the views keeps embedded NUL
      // characters.
      line += " " + std::string(p.name) + "=" + std::to_string(static_cast<int>(p.kind)) + "@" +
              std::to_string(p.line) + "/" + std::to_string(p.integer) + "/" + std::string(p.text);
      for (std::int32_t n : p.numbers) line += "," + std::to_string(n);
      for (std::string_view style : p.styles) line += ";" + std::string(style);
      for (const StatusPanelRecord& panel : p.panels)
        line += "[" + std::string(panel.text) + ":" + std::to_string(panel.width) + "]";
    }
    lines.push_back(line);
  }
  return lines;
}

// Reads the embedded description texts and compares the outcome with the records compiled into the
// program. It fails when one of the two was changed without the other.
TEST(CompiledRecords, TheGameCarriesWhatTheReaderMakesOfItsDescription) {
  RegisterPlatformClasses();
  RegisterKitClasses();
  Description read;
  const std::optional<LoadError> error = ReadDescription(EmbeddedWithDescriptionText(), read);
  ASSERT_FALSE(error) << error->ToString();
  // Guards against both sides being empty or cut short alike, which the comparison below would let
  // pass. The number has to be adapted when objects are added to the description or taken out.
  ASSERT_EQ(read.objects.size(), 688u);
  EXPECT_EQ(Dump(Resources::Embedded().Records()), Dump(read.objects));
}

TEST_F(LoaderTest, RecordsSurviveEncodingWithEveryKindOfValue) {
  // Stored directly and not through Load, because the records are wanted here before they are
  // applied to a window.
  resources.AddText("Form1.yaml", kForm);
  // The added lines bring in what kPanel lacks: a status panel whose text holds a NUL, one with an
  // empty text and width -1, and a caption with quotes, a backslash, a non-ASCII letter and a line
  // break.
  resources.AddText("PnlTest.yaml",
                    std::string(kPanel) +
                        "  - {class: TStatusBar, name: Bar1, Panels: [[\"a\\0b\", 53], [\"\", -1]]}\n"
                        "  - {class: TLabel, name: Label3, Caption: \"\\\"quoted\\\" \\\\ \\u00e9?\\n\"}\n");
  Description read;
  const std::optional<LoadError> error = ReadDescription(resources, read);
  ASSERT_FALSE(error) << error->ToString();
  // The texts are now turned into bytes and back, and the dumps compared field by field. The cuts
  // below go from no bytes at all upwards in steps of seven.
  const std::string bytes = EncodeRecords(read.objects);
  const std::optional<CompiledRecords> decoded = DecodeRecords(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(Dump(decoded->objects), Dump(read.objects));
  // Applied, the decoded records make the same window as the text.
  ASSERT_FALSE(ApplyDescription(*form, decoded->objects, resources, binder));
  // The length is given because a plain literal would end at the NUL and compare as "a".
  EXPECT_EQ(Find<TStatusBar>("Bar1")->PanelText(0), std::string("a\0b", 3));
  EXPECT_EQ(Find<TLabel>("Label3")->Caption(), "\"quoted\" \\ \xc3\xa9?\n");
  EXPECT_EQ(Find<TVeskWall>("Wall1")->OnObjectTouch.HandlerName(), "WallTouched");

  // Cut short or spoiled anywhere, the bytes are refused, never misread.
  for (std::size_t size = 0; size < bytes.size(); size += 7)
    EXPECT_FALSE(DecodeRecords(std::string_view(bytes).substr(0, size))) << "cut at " << size;
  // Surplus bytes are refused as well, so the records must fill the input exactly.
  std::string longer = bytes + "x";
  EXPECT_FALSE(DecodeRecords(longer));
  // A changed byte may fall into a text or a number and still give well-formed records. So refusal
  // is not demanded here; if the bytes do decode, the number of objects must be unchanged.
  for (std::size_t at = 12; at < bytes.size(); at += 13) {
    std::string spoiled = bytes;
    spoiled[at] = static_cast<char>(0xFF);
    const std::optional<CompiledRecords> result = DecodeRecords(spoiled);
    if (result) {
      EXPECT_EQ(result->objects.size(), read.objects.size()) << "spoiled at " << at;
    }
  }
}

// Alternates and repeats two pictures, so a lookup that remembered the previous answer wrongly
// would give some item its neighbour's picture.
TEST_F(LoaderTest, EveryObjectShowsThePictureItNamesWhenPicturesAlternate) {
  const std::vector<unsigned char> wide = TinyBitmap(5, 1);
  ASSERT_TRUE(resources.AddBitmap("PicWide", wide.data(), wide.size()));
  resources.AddText("Form1.yaml", kForm);
  resources.AddText("PnlTest.yaml", R"(panel: {name: PnlTest, Align: alClient}
objects:
  - {class: TVeskItem, name: Item1, Picture: PicTiny}
  - {class: TVeskItem, name: Item2, Picture: PicWide}
  - {class: TVeskItem, name: Item3, Picture: PicTiny}
  - {class: TVeskItem, name: Item4, Picture: PicTiny}
  - {class: TVeskItem, name: Item5, Picture: PicWide}
  - {class: TVeskItem, name: Item6, Picture: PicNothing}
)");
  Description read;
  const std::optional<LoadError> error = ReadDescription(resources, read);
  // Reading succeeds although PicNothing does not exist: picture names are resolved only when the
  // records are applied.
  ASSERT_FALSE(error) << error->ToString();
  const std::string bytes = EncodeRecords(read.objects);
  const std::optional<CompiledRecords> compiled = DecodeRecords(bytes);
  ASSERT_TRUE(compiled);
  // The spans merely point into read and compiled, which therefore have to stay alive until the
  // loop is done.
  const struct {
    const char* what;
    std::span<const ObjectRecord> records;
  } cases[] = {{"read from text", read.objects}, {"compiled", compiled->objects}};
  for (const auto& c : cases) {
    // Each round applies to a window of its own, so the objects left by the first do not clash
    // with those of the second.
    auto* window = new TForm(nullptr);
    // Applying stops at Item6, but the objects made before it remain in the window and can be
    // examined.
    const std::optional<LoadError> unknown = ApplyDescription(*window, c.records, resources, binder);
    ASSERT_TRUE(unknown) << c.what;
    EXPECT_EQ(unknown->ToString(), "levels/PnlTest.yaml:8: Item6: unknown picture 'PicNothing'") << c.what;
    const char* const shown[] = {"PicTiny", "PicWide", "PicTiny", "PicTiny", "PicWide"};
    for (int i = 0; i < 5; ++i) {
      // Components 0 and 1 are Label1 and PnlTest, so Item1 has index 2. Timer1 would follow the
      // include and is not reached.
      auto* item = dynamic_cast<TVeskItem*>(window->Components(i + 2));
      ASSERT_NE(item, nullptr) << c.what;
      // Compares pointers: the item must show the very picture object kept in the store, not one
      // of the same size.
      EXPECT_EQ(item->Picture(), resources.Picture(shown[i])) << c.what << " " << item->Name();
    }
    window->Destroy();
  }
}

TEST(Resources, AddBitmapReadsTheHeadersAndRefusesWhatIsNoPlainBitmap) {
  // Rows of 16 bytes, so 54 + 16 * 3 = 102 bytes in all; the sizes in the bad cases refer to this.
  std::vector<unsigned char> good = TinyBitmap(5, 3);
  Resources resources;
  ASSERT_TRUE(resources.AddBitmap("Good", good.data(), good.size()));
  const TPicture* picture = resources.Picture("Good");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width, 5);
  EXPECT_EQ(picture->Height, 3);
  EXPECT_EQ(picture->BitsPerPixel, 24);
  EXPECT_EQ(resources.Picture("Other"), nullptr);

  // Works on a copy, so each bad bitmap differs from the good one in a single byte and can be
  // refused for no other reason.
  auto spoil = [&](std::size_t at, unsigned char value) {
    std::vector<unsigned char> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  // The offsets are those set in TinyBitmap. Clearing byte 18 is enough for a zero width, because
  // the 5 fits into the lowest byte. The truncated one lacks one byte of 102, and the 20-byte one
  // ends inside the width field, so the length must be checked before the fields are read.
  struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } const bad[] = {
      {"not BM", spoil(0, 'X')},
      {"compressed", spoil(30, 1)},
      {"odd depth", spoil(28, 7)},
      {"zero width", spoil(18, 0)},
      {"truncated pixels", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 20)},
  };
  for (const auto& b : bad) EXPECT_FALSE(resources.AddBitmap("Bad", b.bytes.data(), b.bytes.size())) << b.what;
  // A refused bitmap must leave no entry behind: after six attempts the store still holds just the
  // good one.
  EXPECT_EQ(resources.PictureCount(), 1u);
}

}  // namespace
}  // namespace vesk
