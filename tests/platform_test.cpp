// The platform layer: rectangles, class names, ownership and weak
// references, parent lists, the string list, the random source, text to
// number conversion and the wrapping arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Arith.h"
#include "platform/Callable.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/StringList.h"

namespace vesk {
namespace {

// ---- Rectangles -------------------------------------------------------------

struct TouchCase {
  const char* what;
  // The sides come in the order left, top, right, bottom, and the last two lie just outside the
  // rectangle. {0, 0, 10, 10} thus covers pixels 0 to 9: {9, 9, 20, 20} shares the one pixel 9,9
  // with it, while {10, 0, 20, 10} shares none.
  TRect a, b;
  bool touch;
};

TEST(RectsTouch, OverlapOfOnePixelOrMoreOnly) {
  const TouchCase cases[] = {
      {"overlap of one pixel", {0, 0, 10, 10}, {9, 9, 20, 20}, true},
      {"identical", {5, 5, 15, 15}, {5, 5, 15, 15}, true},
      {"containment", {0, 0, 100, 100}, {40, 40, 41, 41}, true},
      {"crossing bars", {0, 10, 100, 12}, {50, 0, 52, 100}, true},
      {"negative coordinates", {-20, -20, -5, -5}, {-6, -6, 0, 0}, true},
      {"shared vertical edge", {0, 0, 10, 10}, {10, 0, 20, 10}, false},
      {"shared horizontal edge", {0, 0, 10, 10}, {0, 10, 10, 20}, false},
      {"shared corner", {0, 0, 10, 10}, {10, 10, 20, 20}, false},
      {"zero width inside", {0, 0, 100, 100}, {50, 10, 50, 90}, false},
      {"zero height inside", {0, 0, 100, 100}, {10, 50, 90, 50}, false},
      {"apart", {0, 0, 10, 10}, {30, 0, 40, 10}, false},
      {"overlap in x only", {0, 0, 10, 10}, {5, 20, 15, 30}, false},
  };
  for (const TouchCase& c : cases) {
    // Each pair is asked in both orders, since the answer may not depend on which rectangle comes
    // first. For the containment row this means once with the large rectangle first and once with
    // the small one.
    EXPECT_EQ(RectsTouch(c.a, c.b), c.touch) << c.what;
    EXPECT_EQ(RectsTouch(c.b, c.a), c.touch) << c.what << " (swapped)";
  }
}

// One event object is bound four times, to names that go from short to long to one letter to none,
// so that storage left from an earlier name or handler would show in the next round.
TEST(Events, BindingAgainReplacesTheNameAndTheHandlerWhateverTheirLengths) {
  std::vector<std::string> calls;
  TNotifyEvent event;
  EXPECT_FALSE(event);
  // At 42 characters this is past what the usual std::string implementations keep inside the
  // object, so binding it moves the name to the heap, and the one-letter name after it moves it
  // back.
  const std::string longName = "AHandlerNameLongerThanAnyShortStringBuffer";
  const struct {
    std::string name;
    const char* call;
  } bindings[] = {{"Short", "short"}, {longName, "long"}, {"B", "one letter"}, {"", "unnamed"}};
  for (const auto& binding : bindings) {
    // The handler keeps its own pointer to a string literal, which outlives the loop, but refers
    // to `calls`, which is declared before the event and therefore outlives it.
    event.Bind(binding.name, [&calls, call = binding.call](TObject*) { calls.push_back(call); });
    EXPECT_EQ(event.HandlerName(), binding.name);
    // Calling through a const copy shows that the handler travels with the name and that a call
    // does not need a mutable event. The handlers ignore their sender, so a null one will do.
    const TNotifyEvent copy = event;
    copy(nullptr);
  }
  // The last entry matters most: an event bound under an empty name still has a handler and calls
  // it, so an empty name alone does not mean unbound.
  EXPECT_EQ(calls, (std::vector<std::string>{"short", "long", "one letter", "unnamed"}));
}

TEST(Events, ACopyKeepsItsOwnHandler) {
  std::vector<std::string> calls;
  TNotifyEvent event;
  event.Bind("First", [&calls](TObject*) { calls.push_back("first"); });
  // The copy is taken between the two bindings. If both events shared one handler, binding
  // "Second" would change the copy as well, and the calls would read second, second.
  TNotifyEvent copy = event;
  event.Bind("Second", [&calls](TObject*) { calls.push_back("second"); });
  TNotifyEvent unbound, assigned;
  assigned = unbound;
  EXPECT_EQ(copy.HandlerName(), "First");
  EXPECT_EQ(event.HandlerName(), "Second");
  EXPECT_FALSE(assigned);
  EXPECT_EQ(assigned.HandlerName(), "");
  copy(nullptr);
  event(nullptr);
  // Calling an event without a handler does nothing, so the list below stays at two entries. An
  // empty Callable differs here: it throws.
  assigned(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

// ---- Callables ----------------------------------------------------------------

// One kept inside (pointers only) and one too large for that, held apart.
// Each counts its live copies, so that a copy, a move, a reassignment and the
// end of a Callable show in the count.
struct Counted {
  // The number pointed to is never used; what counts is the shared pointer's use_count(), which
  // rises with every copy of a lambda that captured it and falls when such a copy is destroyed.
  std::shared_ptr<int> lives = std::make_shared<int>(0);
};

TEST(Callable, CopiesCallMovesAndReleasesWhereverTheCallableLives) {
  std::vector<std::string> calls;
  // This captures a single reference, small enough to be kept inside the Callable itself.
  auto inside = [&calls](int n) { calls.push_back("inside " + std::to_string(n)); };
  const std::string large(64, 'x');
  Counted counted;
  auto apart = [&calls, large, keep = counted.lives](int n) { calls.push_back("apart " + std::to_string(n)); };
  // Guards the premise of the test. With 8-byte pointers and a 32-byte std::string the captures
  // take 8 + 32 + 16 = 56 bytes against a bound of 32. Should the lambda ever shrink below the
  // bound, the second half would silently repeat the first.
  static_assert(sizeof(apart) > 4 * sizeof(void*));

  using Call = Callable<void(int)>;
  // `original` is a copy of the list's element, because elements of an initializer list are const
  // and could not be moved from.
  for (Call original : {Call(inside), Call(apart)}) {
    Call copy = original;
    Call moved = std::move(original);
    EXPECT_FALSE(original);  // NOLINT(bugprone-use-after-move): a moved-from one is empty
    copy(1);
    moved(2);
    Call assigned;
    assigned = copy;
    // Clearing `copy` after it was assigned must leave `assigned` with a callable of its own; the
    // call with 3 below would throw otherwise.
    copy = nullptr;
    EXPECT_FALSE(copy);
    assigned(3);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"inside 1", "inside 2", "inside 3", "apart 1", "apart 2", "apart 3"}));
  // Only the lambda itself still holds the count's block.
  EXPECT_EQ(counted.lives.use_count(), 2);
  {
    Call one(apart), two(one), three;
    three = two;
    // The two holders from before, counted.lives and the capture in `apart`, plus one each for
    // `one`, `two` and `three` make 5.
    EXPECT_EQ(counted.lives.use_count(), 5);
    two = Call(inside);  // the callable held before is released
    EXPECT_EQ(counted.lives.use_count(), 4);
  }
  // `one` and `three` ended with the block, which takes the count from 4 back to 2. A higher
  // number would mean a leaked callable, a lower one a callable released twice.
  EXPECT_EQ(counted.lives.use_count(), 2);
}

TEST(Callable, EmptyOnesAreFalseAndThrowWhenCalled) {
  int (*none)(int) = nullptr;
  // Three ways to be empty: built from nothing, from nullptr, and from a function pointer that
  // happens to be null. The last has to be recognised when the Callable is built, or it would
  // count as filled and jump to address zero when called.
  const Callable<int(int)> cases[] = {Callable<int(int)>(), Callable<int(int)>(nullptr), Callable<int(int)>(none)};
  for (const auto& empty : cases) {
    EXPECT_FALSE(empty);
    EXPECT_THROW(empty(1), std::bad_function_call);
  }
  const Callable<int(int)> twice = [](int n) { return 2 * n; };
  // Fatal on purpose: if the Callable were empty, the next line would throw instead of failing
  // with a clear message.
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice(21), 42);
}

TEST(Callable, ArgumentsPassAsTheSignatureSays) {
  // A reference argument is the caller's own; a result comes back as it is.
  const Callable<std::string(bool&, const std::string&)> take = [](bool& abort, const std::string& text) {
    abort = true;
    return text + "!";
  };
  // Starts out false, so that it can turn true only if the lambda's reference reaches this very
  // variable and not a copy made on the way through the Callable.
  bool abort = false;
  EXPECT_EQ(take(abort, "stop"), "stop!");
  EXPECT_TRUE(abort);
}

TEST(Controls, BoundsRectEndsJustOutsideTheControl) {
  auto* shape = new TShape(nullptr);
  // Left, top, width, height. The far sides follow by addition: 3 + 10 = 13 and -4 + 20 = 16, so
  // the last column and row inside the shape are 12 and 15.
  shape->SetBounds(3, -4, 10, 20);
  const TRect r = shape->BoundsRect();
  EXPECT_EQ(r.Left, 3);
  EXPECT_EQ(r.Top, -4);
  EXPECT_EQ(r.Right, 13);
  EXPECT_EQ(r.Bottom, 16);
  shape->Destroy();
}

// ---- Class names --------------------------------------------------------------

TEST(ClassNameIs, IgnoresAsciiCaseButNotLengthOrInheritance) {
  auto* owner = new TComponent(nullptr);
  auto* panel = new TPanel(owner);
  auto* label = new TLabel(owner);
  struct {
    TObject* object;
    const char* name;
    bool expected;
  } const cases[] = {
      {panel, "TPanel", true},    {panel, "tpanel", true},    {panel, "TPANEL", true},
      {panel, "TPane", false},    {panel, "TPanels", false},  {panel, "TWinControl", false},
      {panel, "TControl", false}, {label, "TControl", false}, {label, "TComponent", false},
      {label, "tLaBeL", true},    {label, "", false},         {owner, "TComponent", true},
  };
  // The whole name has to match: "TPane" and "TPanels" fail as one letter short and one too many,
  // and the names of base classes fail because only the object's own class is asked for.
  for (const auto& c : cases) EXPECT_EQ(c.object->ClassNameIs(c.name), c.expected) << c.name;
  owner->Destroy();
}

// ---- Ownership, weak references, parents -------------------------------------

// Notes the order in which components are taken out and when their memory goes.
struct Journal {
  // Filled when a component is taken out, while `freed` is filled by its destructor. The two are
  // kept apart because a DeletionScope can put time between these moments.
  std::vector<std::string> destroyed;
  std::vector<std::string> freed;
};

// Puts the journal's notes on top of whichever component class is given as Base. The journal is
// held by reference, so a test has to declare it before the components and keep it until the last
// of them is freed.
template <class Base>
class TrackedAs : public Base {
 public:
  TrackedAs(TComponent* owner, Journal& journal, std::string name) : Base(owner), journal_(journal) {
    this->SetName(std::move(name));
  }
  // The name can still be read here, because the Base part is destroyed after this body has run.
  ~TrackedAs() override { journal_.freed.push_back(this->Name()); }

 protected:
  void BeforeDestruction() override {
    // Noted before the base class does its part, so that an owner stands in the list ahead of the
    // components that go down with it.
    journal_.destroyed.push_back(this->Name());
    Base::BeforeDestruction();
  }

 private:
  Journal& journal_;
};
using Tracked = TrackedAs<TComponent>;
using TrackedShape = TrackedAs<TShape>;

TEST(Ownership, OwnerDestroysItsComponentsLastFirst) {
  Journal journal;
  auto* owner = new Tracked(nullptr, journal, "owner");
  new Tracked(owner, journal, "a");
  auto* b = new Tracked(owner, journal, "b");
  new Tracked(b, journal, "b1");
  new Tracked(owner, journal, "c");
  owner->Destroy();
  // The owner comes first, then its components from the last made to the first: c, b, a. Since b
  // owns b1, b1 goes right after b and before a. The order in which memory is freed is left open,
  // so below only the number is checked.
  EXPECT_EQ(journal.destroyed, (std::vector<std::string>{"owner", "c", "b", "b1", "a"}));
  EXPECT_EQ(journal.freed.size(), 5u);
}

TEST(Ownership, DestroyedComponentLeavesItsOwnerAndEmptiesItsRefs) {
  Journal journal;
  auto* owner = new TComponent(nullptr);
  auto* a = new Tracked(owner, journal, "a");
  auto* b = new Tracked(owner, journal, "b");
  Ref<Tracked> refA = a, refB = b;
  ASSERT_EQ(owner->ComponentCount(), 2);

  a->Destroy();
  EXPECT_FALSE(refA);
  EXPECT_EQ(refA.get(), nullptr);
  EXPECT_EQ(refB.get(), b);
  ASSERT_EQ(owner->ComponentCount(), 1);
  // With `a` gone the list closes up, and b moves from index 1 to index 0.
  EXPECT_EQ(owner->Components(0), b);

  owner->Destroy();  // must not reach `a` a second time
  EXPECT_FALSE(refB);
  EXPECT_EQ(journal.destroyed, (std::vector<std::string>{"a", "b"}));
}

TEST(Ownership, RefToNothingAndFreeAndNilOfNothingAreHarmless) {
  Ref<TComponent> empty;
  EXPECT_FALSE(empty);
  FreeAndNil(empty);
  auto* c = new TComponent(nullptr);
  Ref<TComponent> ref = c;
  // Destroys the component and empties the reference in one step. As c has no owner, this is also
  // what frees it.
  FreeAndNil(ref);
  EXPECT_FALSE(ref);
  FreeAndNil(ref);  // already gone: nothing happens
}

class ParentList : public ::testing::Test {
 protected:
  // Whatever a test leaves alive belongs to `owner`, so this one call clears it all, including
  // controls whose parent was set to nullptr.
  void TearDown() override { owner->Destroy(); }
  template <class T>
  T* Make(const char* name, TWinControl* parent) {
    auto* control = new T(owner);
    control->SetName(name);
    // The parent is set last, when the control already has its owner and name. Owner and parent
    // are separate links: every control made here has the same owner, while a null parent leaves
    // it in no control list.
    control->SetParent(parent);
    return control;
  }
  std::vector<std::string> Names(const TWinControl& parent) const {
    std::vector<std::string> names;
    for (int i = 0; i < parent.ControlCount(); ++i) names.push_back(parent.Controls(i)->Name());
    return names;
  }
  // Has to stay ahead of `panel` and `other`: members are initialised in the order they are
  // declared, and Make() reads `owner` to build those two.
  TComponent* owner = new TComponent(nullptr);
  TPanel* panel = Make<TPanel>("Panel", nullptr);
  TPanel* other = Make<TPanel>("Other", nullptr);
};

TEST_F(ParentList, NonWindowedControlsComeBeforeWindowedOnes) {
  Make<TLabel>("Label1", panel);
  Make<TPanel>("Box", panel);
  Make<TShape>("Shape1", panel);
  Make<TListBox>("List", panel);
  Make<TImage>("Image1", panel);
  // The list has two parts, each in the order of arrival. Box came second and List fourth, yet
  // both stand behind Image1, which came last but has no window.
  EXPECT_EQ(Names(*panel), (std::vector<std::string>{"Label1", "Shape1", "Image1", "Box", "List"}));
}

TEST_F(ParentList, ReparentedControlGoesToTheEndOfTheNonWindowedPart) {
  auto* first = Make<TShape>("First", panel);
  Make<TShape>("Second", panel);
  Make<TPanel>("Box", panel);
  first->SetParent(other);
  EXPECT_EQ(Names(*panel), (std::vector<std::string>{"Second", "Box"}));
  EXPECT_EQ(first->Parent(), other);
  first->SetParent(panel);
  // First lost its old place by leaving: it comes back behind Second, but still ahead of Box,
  // which is windowed.
  EXPECT_EQ(Names(*panel), (std::vector<std::string>{"Second", "First", "Box"}));
  first->SetParent(panel);  // the same parent: nothing moves
  EXPECT_EQ(Names(*panel), (std::vector<std::string>{"Second", "First", "Box"}));
  first->SetParent(nullptr);
  EXPECT_EQ(Names(*panel), (std::vector<std::string>{"Second", "Box"}));
  EXPECT_EQ(first->Parent(), nullptr);
}

TEST_F(ParentList, DestroyedControlLeavesItsParent) {
  Make<TShape>("A", panel);
  auto* b = Make<TShape>("B", panel);
  Make<TShape>("C", panel);
  b->Destroy();
  EXPECT_EQ(Names(*panel), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ParentList, DestroyedPanelTakesItsChildrenWithIt) {
  auto* box = Make<TPanel>("Box", panel);
  Ref<TControl> a = Make<TShape>("A", panel);
  Ref<TControl> inBox = Make<TLabel>("InBox", box);
  Ref<TControl> boxRef = box;
  const int owned = owner->ComponentCount();
  panel->Destroy();
  // The object is gone, so the fixture's pointer is cleared. TearDown() works through `owner` and
  // does not need it.
  panel = nullptr;
  EXPECT_FALSE(a);
  EXPECT_FALSE(boxRef);
  EXPECT_FALSE(inBox);
  // The four are the panel, A, Box and InBox, which sits one level deeper. They leave the owner's
  // list too, although it was their parent and not their owner that went; Other remains.
  EXPECT_EQ(owner->ComponentCount(), owned - 4);
}

TEST(Ownership, FormWhosePanelsTakeTheirChildrenFirstTakesOutEachOnce) {
  // The form owns everything; its panels go first (with the form's own
  // controls), each with its children, and then what is left of the rest.
  Journal journal;
  auto* form = new TForm(nullptr);
  auto* left = new TPanel(form);
  left->SetParent(form);
  auto* right = new TPanel(form);
  right->SetParent(form);
  new Tracked(form, journal, "free");
  for (const char* name : {"l1", "r1", "l2", "r2"}) {
    auto* shape = new TrackedShape(form, journal, name);
    // The first letter of the name picks the panel, so the shapes of both panels alternate in the
    // form's list of components.
    shape->SetParent(name[0] == 'l' ? left : right);
  }
  Ref<TComponent> leftRef = left, rightRef = right;
  form->Destroy();
  EXPECT_FALSE(leftRef);
  EXPECT_FALSE(rightRef);
  // The right panel was added last and goes first with r2 and r1, then the left one with l2 and
  // l1. "free" has no parent and is reached when the form clears the rest of what it owns. Without
  // the panels' part the order would be r2, l2, r1, l1, free.
  EXPECT_EQ(journal.destroyed, (std::vector<std::string>{"r2", "r1", "l2", "l1", "free"}));
  // Freeing may happen in any order, but a multiset still shows a component that was freed twice
  // or not at all.
  std::multiset<std::string> freed(journal.freed.begin(), journal.freed.end());
  EXPECT_EQ(freed, (std::multiset<std::string>{"free", "l1", "l2", "r1", "r2"}));
}

// ---- Deletion scopes --------------------------------------------------------------

TEST(DeletionScope, MemoryStaysUntilTheOutermostScopeCloses) {
  Journal journal;
  auto* owner = new TComponent(nullptr);
  auto* doomed = new Tracked(owner, journal, "doomed");
  {
    DeletionScope outer;
    {
      DeletionScope inner;
      doomed->Destroy();
      // Reading the object after Destroy() is allowed here because an open scope holds its memory
      // back. Without one, the pointer would already be dangling.
      EXPECT_TRUE(doomed->Destroyed());  // still readable
      EXPECT_EQ(doomed->Name(), "doomed");
      // The scope delays the memory and nothing else: the component has left its owner before
      // Destroy() returns.
      EXPECT_EQ(owner->ComponentCount(), 0);
    }
    // Closing the inner scope frees nothing as long as the outer one is open.
    EXPECT_TRUE(journal.freed.empty());
    EXPECT_TRUE(doomed->Destroyed());
    doomed->Destroy();  // destroying twice does nothing
  }
  EXPECT_EQ(journal.freed, (std::vector<std::string>{"doomed"}));
  EXPECT_EQ(journal.destroyed, (std::vector<std::string>{"doomed"}));
  owner->Destroy();
}

TEST(DeletionScope, WithoutAScopeMemoryGoesAtOnce) {
  Journal journal;
  (new Tracked(nullptr, journal, "x"))->Destroy();
  EXPECT_EQ(journal.freed, (std::vector<std::string>{"x"}));
}

// ---- String list -----------------------------------------------------------------

TEST(StringList, IndexOfFindsTheFirstEntryIgnoringCase) {
  TStringList list;
  list.Add("TVeskItem");
  list.Add("tveskwall");
  list.Add("TVeskWall");
  // Entries 1 and 2 are equal once case is ignored, and the lower index is returned. An entry
  // spelled more like the text gets no preference.
  EXPECT_EQ(list.IndexOf("TVESKWALL"), 1);
  EXPECT_EQ(list.IndexOf("TVeskItem"), 0);
  EXPECT_EQ(list.IndexOf("TVeskWal"), -1);
  EXPECT_EQ(list.IndexOf("TVeskWalls"), -1);
  EXPECT_EQ(list.IndexOf(""), -1);
  EXPECT_EQ(TStringList().IndexOf("x"), -1);
}

TEST(StringList, SortComparesAsTextIgnoringCaseAndKeepsObjectsWithTheirTexts) {
  auto* owner = new TComponent(nullptr);
  auto* a = new TComponent(owner);
  auto* b = new TComponent(owner);
  auto* c = new TComponent(owner);
  TStringList list;
  list.AddObject("300", a);
  list.AddObject("1000", b);
  list.AddObject("25", c);
  list.Sort();
  // Compared as text, character by character: "1" sorts before "2" and "2" before "3", so 1000
  // comes ahead of 25. As numbers the order would be 25, 300, 1000.
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"1000", "25", "300"}));
  EXPECT_EQ(list.Objects(0), b);
  EXPECT_EQ(list.Objects(1), c);
  EXPECT_EQ(list.Objects(2), a);

  TStringList letters;
  for (const char* text : {"b", "C", "a", "B"}) letters.Add(text);
  letters.Sort();  // case folded: "B" and "b" are equal and keep their order
  EXPECT_EQ(letters.Texts(), (std::vector<std::string>{"a", "b", "B", "C"}));
  owner->Destroy();
}

TEST(StringList, EntryOfADestroyedObjectHasNoObjectButKeepsItsText) {
  auto* owner = new TComponent(nullptr);
  auto* gone = new TComponent(owner);
  auto* kept = new TComponent(owner);
  TStringList list;
  list.AddObject("gone", gone);
  list.AddObject("kept", kept);
  list.Add("none");
  gone->Destroy();
  // The list holds its objects weakly: the entry and its index stay, and the object reads as null
  // instead of pointing at freed memory.
  EXPECT_EQ(list.Objects(0), nullptr);
  EXPECT_EQ(list.Strings(0), "gone");
  EXPECT_EQ(list.Objects(1), kept);
  EXPECT_EQ(list.Objects(2), nullptr);
  EXPECT_EQ(list.IndexOf("GONE"), 0);
  list.SetString(1, "renamed");
  EXPECT_EQ(list.Strings(1), "renamed");
  EXPECT_EQ(list.Objects(1), kept);
  owner->Destroy();
}

// ---- Random source -----------------------------------------------------------------

TEST(Random, BelowZeroIsZeroWithoutADraw) {
  SeedRandomWith(5);
  EXPECT_EQ(RandomDrawCount(), 0u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomDrawCount(), 0u);
  // The only possible result for 1 and -1 is 0, yet each takes a draw. A shortcut for them would
  // shift every later value of a seeded sequence.
  RandomBelow(1);
  RandomBelow(-1);
  EXPECT_EQ(RandomDrawCount(), 2u);
  SeedRandomWith(5);
  EXPECT_EQ(RandomDrawCount(), 0u);
}

TEST(Random, ValuesLieInTheirRangeAndCoverIt) {
  SeedRandomWith(2024);
  struct {
    std::int32_t n, low, high;
  } const cases[] = {{1, 0, 0}, {2, 0, 1}, {5, 0, 4}, {10, 0, 9}, {-1, 0, 0}, {-5, 0, 4}, {-10, 0, 9}};
  // A negative n gives the same range as its absolute value: -5 yields 0 to 4, just as 5 does.
  for (const auto& c : cases) {
    std::set<std::int32_t> seen;
    for (int i = 0; i < 400; ++i) {
      const std::int32_t v = RandomBelow(c.n);
      ASSERT_GE(v, c.low) << "n=" << c.n;
      ASSERT_LE(v, c.high) << "n=" << c.n;
      seen.insert(v);
    }
    // All values seen lie between low and high, so a set as large as the range holds every one of
    // them. With 400 draws for at most ten values and a fixed seed, the outcome is ample and
    // repeatable.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.high - c.low + 1)) << "n=" << c.n;
  }
  // At the ends of the range: -n - 1 and n - 1 may not overflow.
  struct {
    std::int32_t n, high;
  } const extremes[] = {{INT32_MAX, INT32_MAX - 1}, {INT32_MIN, INT32_MAX}, {INT32_MIN + 1, INT32_MAX - 1}};
  for (const auto& c : extremes) {
    for (int i = 0; i < 100; ++i) {
      const std::int32_t v = RandomBelow(c.n);
      ASSERT_GE(v, 0) << "n=" << c.n;
      ASSERT_LE(v, c.high) << "n=" << c.n;
    }
  }
}

TEST(Random, EveryResultIsOneRawDrawModuloN) {
  // RandomBelow(INT32_MIN) hands out the raw 31-bit draw itself, so with the
  // same seed every other n must give that draw's remainder.
  const std::int32_t ns[] = {10, 7, -7, 3, 1000, -2};
  SeedRandomWith(99);
  std::vector<std::int32_t> raw;
  for (std::size_t i = 0; i < std::size(ns); ++i) raw.push_back(RandomBelow(INT32_MIN));
  // Seeding again puts both loops at the same place in the sequence. Draw i then belongs to ns[i]
  // in both, provided that each call takes exactly one draw.
  SeedRandomWith(99);
  // In C++ the remainder takes the sign of the left operand, and the raw draw is not negative. A
  // negative n therefore gives no negative result: 16 % -7 is 2.
  for (std::size_t i = 0; i < std::size(ns); ++i) EXPECT_EQ(RandomBelow(ns[i]), raw[i] % ns[i]) << "n=" << ns[i];
}

TEST(Random, SameSeedSameSequence) {
  auto sequence = [](std::uint32_t seed) {
    SeedRandomWith(seed);
    std::vector<std::int32_t> values;
    for (int i = 0; i < 50; ++i) values.push_back(RandomBelow(1000000));
    return values;
  };
  EXPECT_EQ(sequence(17), sequence(17));
  EXPECT_NE(sequence(17), sequence(18));
}

// ---- Text and numbers ----------------------------------------------------------------

TEST(StrToIntDef, AcceptsOnlyASignAndDecimalDigitsWithinRange) {
  struct {
    const char* text;
    std::int32_t expected;
  } const cases[] = {
      {"5", 5},
      {"+5", 5},
      {"-5", -5},
      {"-0", 0},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", -77},
      {"-2147483649", -77},
      {"99999999999999999999", -77},
      {" 5", -77},
      {"5 ", -77},
      {"abc", -77},
      {"12a", -77},
      {"1.5", -77},
      {"", -77},
      {"+", -77},
      {"-", -77},
      {"--5", -77},
      {"+-5", -77},
  };
  // The fallback -77 is no valid reading of any text in the table, so it marks a refusal. The
  // limits are tried on both sides: 2147483647 is read, and 2147483648, one more, is refused
  // instead of wrapping.
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, -77), c.expected) << '"' << c.text << '"';
}

TEST(IntToStr, SignedDecimalWithoutPadding) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-35), "-35");
  // The one value whose negation does not fit in 32 bits, so the digits cannot be had by simply
  // flipping the sign.
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToStr(INT32_MAX), "2147483647");
}

// ---- Wrapping arithmetic ----------------------------------------------------------------

TEST(Arith, WrapsAsTwosComplementAtTheEdges) {
  // Picks the function in the switch below. A failure prints it as a number counted from 0, so "op
  // 3" stands for Div.
  enum Op { Add, Sub, Mul, Div, Mod, Distance };
  struct {
    Op op;
    std::int32_t a, b, expected;
  } const cases[] = {
      {Add, 2, 3, 5},
      {Add, INT32_MAX, 1, INT32_MIN},
      {Add, INT32_MIN, -1, INT32_MAX},
      {Add, INT32_MAX, INT32_MAX, -2},
      {Sub, 5, 7, -2},
      {Sub, INT32_MIN, 1, INT32_MAX},
      {Sub, 0, INT32_MIN, INT32_MIN},
      {Mul, -6, 7, -42},
      {Mul, 65536, 65536, 0},
      {Mul, INT32_MAX, 2, -2},
      {Mul, INT32_MIN, -1, INT32_MIN},
      {Div, 7, 2, 3},
      {Div, -7, 2, -3},
      {Div, 7, -1, -7},
      {Div, INT32_MIN, -1, INT32_MIN},
      {Mod, 7, 5, 2},
      {Mod, -7, 5, -2},
      {Mod, 7, -5, 2},
      {Mod, INT32_MIN, -1, 0},
      {Mod, INT32_MIN, 5, -3},
      {Distance, 3, 5, 2},
      {Distance, 5, 3, 2},
      {Distance, -4, 4, 8},
      {Distance, INT32_MIN, 0, INT32_MIN},  // |MIN| wraps onto itself
  };
  for (const auto& c : cases) {
    std::int32_t got = 0;
    switch (c.op) {
      case Add:
        // The exact sum is taken modulo 2^32: INT32_MAX + INT32_MAX is 2^32 - 2, which reads as -2
        // in 32 signed bits.
        got = WrapAdd(c.a, c.b);
        break;
      case Sub:
        got = WrapSub(c.a, c.b);
        break;
      case Mul:
        got = WrapMul(c.a, c.b);
        break;
      case Div:
        // INT32_MIN / -1 would be 2^31, one more than fits. The plain operator is undefined there
        // and raises a processor exception on x86, hence the wrapped result INT32_MIN.
        got = WrapDiv(c.a, c.b);
        break;
      case Mod:
        // The remainder follows the sign of the dividend: -7 and 5 give -2, 7 and -5 give 2.
        // INT32_MIN with -1 needs the same care as the division, although its result is simply 0.
        got = WrapMod(c.a, c.b);
        break;
      case Distance:
        got = WrapDistance(c.a, c.b);
        break;
    }
    EXPECT_EQ(got, c.expected) << "op " << c.op << " a=" << c.a << " b=" << c.b;
  }
}

}  // namespace
}  // namespace vesk
