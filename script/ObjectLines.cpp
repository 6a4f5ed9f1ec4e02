/*
 * Turns a form and its components into plain text lines: one line per object, a short status of
 * the running game, and a full listing of the form. Both listings take the form as const and build
 * their result afresh on each call, so nothing is kept in between. ObjectLine collects an object's
 * fields in a Line, passing truth values through Bit, free text through Quoted and bound events
 * through EventsPair. DumpLines calls ObjectLine for each object it lists, while StatusLines puts
 * its lines together itself with Join.
 */
#include "script/ObjectLines.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/Unit1.h"
#include "platform/Properties.h"

namespace vesk {
namespace {

// Line refuses a bool at compile time, so truth values go through here and show as 1 or 0.
const char* Bit(bool value) { return value ? "1" : "0"; }

// An object's line, put together from texts and whole numbers, each number in
// decimal as a stream writes it. Characters, truth values and fractions have
// no place in a line and do not compile.
class Line {
 public:
  Line& operator<<(std::string_view text) {
    text_ += text;
    return *this;
  }
  // Needed for literals: without it they would convert equally well to string_view and to
  // std::string, and the call would be ambiguous.
  Line& operator<<(const char* text) { return *this << std::string_view(text); }
  Line& operator<<(const std::string& text) { return *this << std::string_view(text); }
  // Takes integers and unscoped enumerations. An enumeration is cast to its underlying type and
  // sent through this operator again, so the checks below apply to that type too. Fractions match
  // no overload at all.
  template <class Number, class = std::enable_if_t<std::is_integral_v<Number> || std::is_enum_v<Number>>>
  Line& operator<<(Number number) {
    if constexpr (std::is_enum_v<Number>) {
      static_assert(std::is_convertible_v<Number, std::underlying_type_t<Number>>,
                    "a scoped enumeration has no number of its own in a line");
      return *this << static_cast<std::underlying_type_t<Number>>(number);
    } else {
      // std::to_string would promote a char and write 'A' as 65, where a stream writes the letter;
      // refusing such types keeps that from slipping in unnoticed.
      static_assert(!std::is_same_v<Number, bool> && !std::is_same_v<Number, char> &&
                        !std::is_same_v<Number, signed char> && !std::is_same_v<Number, unsigned char>,
                    "a line shows whole numbers only");
      text_ += std::to_string(number);
      return *this;
    }
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// The names must stand in the order of the enumeration's values, counted from 0. A value outside
// the table throws std::out_of_range; a negative one does too, as the cast makes it huge.
template <class E>
const std::string& EnumName(const std::vector<std::string>& names, E value) {
  return names.at(static_cast<std::size_t>(value));
}

// The separator goes between parts only: "a", "", "b" with "|" gives "a||b", one part stands
// alone, and no parts give an empty text.
std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// Gives the bound events with their own leading blank, or nothing, so callers can append the
// result without a test. OnTimer bound to Tick and OnClick bound to Go give "
// events=OnClick:Go,OnTimer:Tick".
std::string EventsPair(const TComponent& component) {
  std::vector<std::pair<std::string, std::string>> bound;
  for (const PropertyInfo* info : component.Properties().All()) {
    if (!info->boundHandler) continue;
    std::string handler = info->boundHandler(component);
    if (!handler.empty()) bound.emplace_back(info->name, handler);
  }
  if (bound.empty()) return "";
  // Sorting by event name keeps the text independent of the order in which the properties are
  // listed.
  std::sort(bound.begin(), bound.end());
  std::string out = " events=";
  for (std::size_t i = 0; i < bound.size(); ++i) {
    if (i) out += ",";
    out += bound[i].first + ":" + bound[i].second;
  }
  return out;
}

}  // namespace

// Keeps a text with newlines on one line. The backslash is escaped as well, so a typed backslash
// followed by n stays distinct from a real newline; bytes other than these three pass unchanged.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + "\"";
}

// The type tests for controls are separate ifs, not a chain: an object adds the fields of each
// tested class it is or derives from, in the order of the tests. Moving a test moves its fields in
// the line.
std::string ObjectLine(const TComponent& component) {
  Line line;
  line << component.Name() << " " << component.ClassName();
  const auto* control = dynamic_cast<const TControl*>(&component);
  if (!control) {
    // For a component that is no control, parent= names its owner; for a control, below, it names
    // the parent control. Either is "-" when there is none.
    line << " parent=" << (component.Owner() ? component.Owner()->Name() : "-") << " tag=" << component.Tag;
    if (const auto* timer = CastByKind<const TTimer>(&component, TClassKind::Timer))
      line << " enabled=" << Bit(timer->Enabled()) << " interval=" << timer->Interval();
    line << EventsPair(component);
    return line.str();
  }
  // The rectangle is left, top, width and height, not the right and bottom edges.
  line << " parent=" << (control->Parent() ? control->Parent()->Name() : "-") << " rect=" << control->Left() << ","
       << control->Top() << "," << control->Width() << "," << control->Height()
       << " visible=" << Bit(control->Visible()) << " tag=" << control->Tag;

  if (const auto* shape = dynamic_cast<const TShape*>(control)) {
    line << " shape=" << EnumName(ShapeTypeNames(), shape->Shape()) << " brush=" << shape->Brush().Color
         << " brushstyle=" << EnumName(BrushStyleNames(), shape->Brush().Style) << " pen=" << shape->Pen().Color
         << " penstyle=" << EnumName(PenStyleNames(), shape->Pen().Style);
  }
  if (const auto* portal = dynamic_cast<const TVeskPortal*>(control)) line << " world=" << Quoted(portal->World);
  if (const auto* door = dynamic_cast<const TVeskDoor*>(control)) line << " keynum=" << door->KeyNum;
  if (const auto* spikes = dynamic_cast<const TVeskSpikes*>(control)) {
    line << " total=" << spikes->Total << " correct=" << spikes->Correct() << " penalty=" << spikes->WrongPenalty
         << " crandom=" << Bit(spikes->CRandom);
  }
  if (const auto* trigger = dynamic_cast<const TVeskTrigger*>(control))
    line << " delete=" << Bit(trigger->DeleteOnTrigger);
  if (const auto* image = dynamic_cast<const TImage*>(control)) {
    line << " picture=" << (image->Picture() ? image->Picture()->Id : "-") << " autosize=" << Bit(image->AutoSize())
         << " transparent=" << Bit(image->Transparent()) << " stretch=" << Bit(image->Stretch())
         << " center=" << Bit(image->Center());
  }
  if (const auto* item = dynamic_cast<const TVeskItem*>(control)) {
    line << " item=" << Quoted(item->ItemName) << " cash=" << item->CashValue << " life=" << item->LifePoints
         << " attack=" << item->AttackValue << " defense=" << item->DefendValue;
  }
  if (const auto* person = dynamic_cast<const TVeskPerson*>(control)) {
    // What Stats() returns is followed directly, so a person must have its stats before it is
    // listed.
    const TVeskPersInfo& stats = *person->Stats();
    line << " name=" << Quoted(stats.PersonName) << " life=" << stats.LifePoints << " attack=" << stats.AttackPower
         << " defense=" << stats.DefendPower << " cash=" << stats.Cash << " score=" << stats.Score
         << " magic=" << stats.Magic << " exp=" << stats.Experience
         << " items=" << Quoted(Join(stats.Items().Texts(), "|"));
  }
  if (const auto* hero = dynamic_cast<const TVesk*>(control)) line << " continues=" << hero->Continues;
  if (const auto* label = dynamic_cast<const TLabel*>(control)) {
    // The fontsize field carries the font's Height.
    line << " caption=" << Quoted(label->Caption()) << " font=" << Quoted(label->Font().Name)
         << " fontsize=" << label->Font().Height << " bold=" << Bit(label->Font().Bold)
         << " fontcolor=" << label->Font().Color << " wordwrap=" << Bit(label->WordWrap())
         << " labeltransparent=" << Bit(label->Transparent());
  }
  if (const auto* panel = dynamic_cast<const TPanel*>(control)) line << " color=" << panel->Color();
  line << EventsPair(component);
  return line.str();
}

// Returns five lines in a fixed order: status, enemy, items, panel, timers. A line with nothing to
// show is still there, so each keeps its position.
std::vector<std::string> StatusLines(const TForm1& form) {
  // A missing status bar reads like one without panels: an empty text.
  auto bar = [](const TStatusBar* statusBar) {
    std::vector<std::string> texts;
    if (statusBar)
      for (int i = 0; i < statusBar->PanelCount(); ++i) texts.push_back(statusBar->PanelText(i));
    return Join(texts, " | ");
  };
  std::vector<std::string> lines;
  lines.push_back("status: " + bar(form.StatusBar1));
  lines.push_back("enemy: " + bar(form.StatusEnemy1));
  // An empty list leaves nothing after the colon, not even the blank.
  const std::string items = form.ListBox1 ? Join(form.ListBox1->Items(), " | ") : std::string();
  lines.push_back(items.empty() ? "items:" : "items: " + items);
  std::string visible;
  // Only the first visible panel in LevelPanels order is named; with none visible the name stays
  // empty.
  for (TPanel* panel : form.LevelPanels()) {
    if (panel->Visible()) {
      visible = panel->Name();
      break;
    }
  }
  lines.push_back("panel: " + visible);
  std::vector<std::string> timers;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (const auto* timer = CastByKind<const TTimer>(form.Components(i), TClassKind::Timer)) {
      // Gives, for example, "Timer1 on 500". The brackets are needed because + binds tighter than
      // the conditional.
      timers.push_back(timer->Name() + (timer->Enabled() ? " on " : " off ") + std::to_string(timer->Interval()));
    }
  }
  lines.push_back("timers: " + Join(timers, " | "));
  return lines;
}

// Lists the level panels with their controls, then the form's direct controls, then its timers,
// which carry no number.
std::vector<std::string> DumpLines(const TForm1& form) {
  std::vector<std::string> lines;
  for (TPanel* panel : form.LevelPanels()) {
    lines.push_back("panel " + panel->Name());
    for (int i = 0; i < panel->ControlCount(); ++i) {
      TControl* control = panel->Controls(i);
      // Indexes start at 0 but the printed numbers at 1, so Controls(0) is listed as 1.
      lines.push_back("  " + std::to_string(i + 1) + " " + ObjectLine(*control));
      // Goes one level down and no further: the third child of the panel's second control is
      // listed as 2.3, and that child's own children are left out.
      if (auto* box = dynamic_cast<TWinControl*>(control)) {
        for (int k = 0; k < box->ControlCount(); ++k)
          lines.push_back("  " + std::to_string(i + 1) + "." + std::to_string(k + 1) + " " +
                          ObjectLine(*box->Controls(k)));
      }
    }
  }
  lines.push_back("window");
  for (int i = 0; i < form.ControlCount(); ++i)
    lines.push_back("  " + std::to_string(i + 1) + " " + ObjectLine(*form.Controls(i)));
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (const auto* timer = CastByKind<const TTimer>(form.Components(i), TClassKind::Timer))
      lines.push_back("  timer " + ObjectLine(*timer));
  }
  return lines;
}

}  // namespace vesk
