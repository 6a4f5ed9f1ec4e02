/*
 * Builds the tables through which scene objects are read and written by property name, and the
 * registry that creates components by class name. A table holds the entries of one class and
 * points to a base table, so a lookup walks from the class down a chain that ends in an empty
 * table. The tables are static and hold no object: an entry's read and write get the object as an
 * argument. To build an object by name, its class must be registered first; Create then makes it,
 * and its Properties() gives the entries to fill it with.
 */
#include "platform/Properties.h"

#include <algorithm>

#include "platform/Timer.h"

namespace vesk {

// Keeps only a pointer to the base, so the base must outlive this table. The tables below meet
// this because a base is a static that is fully built before the table that names it, and so is
// destroyed after it.
PropertyTable::PropertyTable(const PropertyTable* base, std::vector<PropertyInfo> own)
    : base_(base), own_(std::move(own)) {}

// Looks through the table's own entries before the base, so an entry hides one of the same name
// further down. For a TPanel, "Tag" is missed in the panel's table and in TControl's, and found in
// ForComponent's.
const PropertyInfo* PropertyTable::Find(std::string_view name) const {
  for (const PropertyInfo& info : own_)
    if (info.name == name) return &info;
  // Only the last table of the chain has no base, so null comes back once every table has been
  // tried.
  return base_ ? base_->Find(name) : nullptr;
}

// Lists the base's names first, then the class's own in the order of its table. Unlike Find, it
// does not drop a name that both tables have: such a name would appear twice.
std::vector<std::string> PropertyTable::Names() const {
  std::vector<std::string> names = base_ ? base_->Names() : std::vector<std::string>{};
  for (const PropertyInfo& info : own_) names.push_back(info.name);
  return names;
}

// Same order as Names, so the two lists match index by index.
std::vector<const PropertyInfo*> PropertyTable::All() const {
  std::vector<const PropertyInfo*> all = base_ ? base_->All() : std::vector<const PropertyInfo*>{};
  // Taking the reference matters: the pointer has to lead to the entry in `own_`, not to a copy
  // that ends with the loop. It holds only as long as the table does.
  for (const PropertyInfo& info : own_) all.push_back(&info);
  return all;
}

// The end of the chains: its null base stops the recursion in Find, Names and All.
const PropertyTable& PropertyTable::Empty() {
  static const PropertyTable table(nullptr, {});
  return table;
}

// The root that the control, form, timer and application events tables build on, so "Tag" can be
// found through each of them.
const PropertyTable& PropertyTable::ForComponent() {
  static const PropertyTable table(&Empty(), {IntegerProperty<TComponent>("Tag", &TComponent::Tag)});
  return table;
}

const std::vector<std::string>& BrushStyleNames() {
  // The names stand in the order of TBrushStyle, so an index here equals the enum's value: bsCross
  // is at 6 in both. A style inserted in one place only would shift the names after it.
  static const std::vector<std::string> names{"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                              "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
  return names;
}
const std::vector<std::string>& PenStyleNames() {
  // In the order of TPenStyle, from psSolid at 0 to psClear at 5.
  static const std::vector<std::string> names{"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear"};
  return names;
}
const std::vector<std::string>& ShapeTypeNames() {
  // In the order of TShapeType: stRoundRect, for example, is value 2 and index 2.
  static const std::vector<std::string> names{"stRectangle",   "stSquare",  "stRoundRect",
                                              "stRoundSquare", "stEllipse", "stCircle"};
  return names;
}
const std::vector<std::string>& AlignNames() {
  // In the order of TAlign; alClient is 2 in both.
  static const std::vector<std::string> names{"alNone", "alTop", "alClient"};
  return names;
}
const std::vector<std::string>& CursorNames() {
  // In the order of TCursor; crHandPoint is 1 in both.
  static const std::vector<std::string> names{"crDefault", "crHandPoint"};
  return names;
}
const std::vector<std::string>& BorderStyleNames() {
  // Used for both TPanel and TListBox. The brush styles share the prefix "bs" but have a list of
  // their own, so "bsSingle" is not found among BrushStyleNames, nor "bsSolid" here.
  static const std::vector<std::string> names{"bsNone", "bsSingle"};
  return names;
}
const std::vector<std::string>& BevelCutNames() {
  // One list for the BevelOuter of both TPanel and TListBox, so a change here reaches both
  // classes.
  static const std::vector<std::string> names{"bvNone", "bvLowered", "bvRaised"};
  return names;
}
const std::vector<std::string>& BevelKindNames() {
  static const std::vector<std::string> names{"bkNone", "bkTile", "bkSoft", "bkFlat"};
  return names;
}

namespace {

// The rectangle as one property: [Left, Top, Width, Height].
PropertyInfo RectProperty() {
  // Filled in by hand because one value carries four numbers, which go to the control in a single
  // SetBounds call instead of through four separate setters.
  PropertyInfo info;
  info.name = "rect";
  info.kind = PropKind::Rect;
  info.write = [](TObject& o, const PropValue& v) {
    // `at` throws std::out_of_range when there are fewer than four numbers, and does so before
    // SetBounds is entered, so the control is not left half changed. Numbers past the fourth are
    // ignored.
    static_cast<TControl&>(o).SetBounds(v.numbers.at(0), v.numbers.at(1), v.numbers.at(2), v.numbers.at(3));
  };
  info.read = [](const TObject& o) {
    const auto& c = static_cast<const TControl&>(o);
    PropValue value;
    // The same order as the write takes, so a value that was read can be written back: a control
    // at 10, 20 that is 100 wide and 50 high gives [10, 20, 100, 50].
    value.numbers = {c.Left(), c.Top(), c.Width(), c.Height()};
    return value;
  };
  return info;
}

// One field of the font of any class with a Font and a SetFont.
template <class Object, class T>
PropertyInfo FontField(std::string name, PropKind kind, T TFont::*field) {
  // Both lambdas capture the member pointer by value, since they are kept in the table long after
  // this call has returned.
  return Accessor<Object>(
      std::move(name), kind, [field](const Object& o) { return o.Font().*field; },
      [field](Object& o, T v) {
        // Works on a copy and hands the whole font to SetFont, so the object's own setter sees the
        // change and the other fields keep their values. Writing Font.Height 20 over the default
        // font leaves the name "MS Sans Serif" and changes only the 11 to 20.
        TFont font = o.Font();
        font.*field = std::move(v);
        o.SetFont(font);
      });
}

// Font.Name, Font.Height, Font.Color and Font.Style of any class with a Font.
template <class Object>
std::vector<PropertyInfo> FontProperties() {
  // Does not go through FontField because the value is a list of style names while the font holds
  // a single bool.
  PropertyInfo style;
  style.name = "Font.Style";
  style.kind = PropKind::FontStyle;
  style.write = [](TObject& o, const PropValue& v) {
    // The cast is unchecked: the entry must be used only with objects of the class the template
    // was instantiated for. The same holds for the read below.
    auto& object = static_cast<Object&>(o);
    TFont font = object.Font();
    // The list replaces the style rather than adding to it: a list without "fsBold", an empty one
    // included, turns bold off. Other style names have no field in TFont and are passed over, so
    // ["fsBold", "fsItalic"] reads back as ["fsBold"].
    font.Bold = std::find(v.list.begin(), v.list.end(), "fsBold") != v.list.end();
    object.SetFont(font);
  };
  style.read = [](const TObject& o) {
    PropValue value;
    if (static_cast<const Object&>(o).Font().Bold) value.list.push_back("fsBold");
    return value;
  };
  return {
      FontField<Object>("Font.Name", PropKind::Text, &TFont::Name),
      FontField<Object>("Font.Height", PropKind::Integer, &TFont::Height),
      FontField<Object>("Font.Color", PropKind::Color, &TFont::Color),
      style,
  };
}

// Joins a class's own entries with the font entries, which come as a finished vector and so cannot
// be written inside the braces of the list. Both arguments are taken by value, so the entries of
// `b` can be moved out.
std::vector<PropertyInfo> Concat(std::vector<PropertyInfo> a, std::vector<PropertyInfo> b) {
  for (PropertyInfo& info : b) a.push_back(std::move(info));
  return a;
}

}  // namespace

const PropertyTable& TControl::Properties() const {
  // Built on the first call and then shared by all controls, so nothing in the list may depend on
  // the object that happened to make that call; the lambdas capture nothing and use the object
  // they are given. Entries with a getter and a setter pass changes through the control's methods,
  // while those made from a member pointer name the member directly.
  static const PropertyTable table(&PropertyTable::ForComponent(),
                                   {
                                       RectProperty(),
                                       Accessor<TControl>(
                                           "Left", PropKind::Integer, [](const TControl& o) { return o.Left(); },
                                           [](TControl& o, std::int32_t v) { o.SetLeft(v); }),
                                       Accessor<TControl>(
                                           "Top", PropKind::Integer, [](const TControl& o) { return o.Top(); },
                                           [](TControl& o, std::int32_t v) { o.SetTop(v); }),
                                       Accessor<TControl>(
                                           "Width", PropKind::Integer, [](const TControl& o) { return o.Width(); },
                                           [](TControl& o, std::int32_t v) { o.SetWidth(v); }),
                                       Accessor<TControl>(
                                           "Height", PropKind::Integer, [](const TControl& o) { return o.Height(); },
                                           [](TControl& o, std::int32_t v) { o.SetHeight(v); }),
                                       Accessor<TControl>(
                                           "Visible", PropKind::Boolean, [](const TControl& o) { return o.Visible(); },
                                           [](TControl& o, bool v) { o.SetVisible(v); }),
                                       BoolProperty<TControl>("Enabled", &TControl::Enabled),
                                       EnumProperty<TControl>("Cursor", &TControl::Cursor, CursorNames()),
                                       EnumProperty<TControl>("Align", &TControl::Align, AlignNames()),
                                       IntegerProperty<TControl>("TabOrder", &TControl::TabOrder),
                                       NotifyProperty<TControl>("OnClick", &TControl::OnClick),
                                   });
  return table;
}

const PropertyTable& TPanel::Properties() const {
  // The base call must stay qualified: a plain Properties() would call this method again while its
  // static is still being initialised, which is undefined behaviour. The other classes derived
  // from TControl rely on the same form.
  static const PropertyTable table(
      &TControl::Properties(), {
                                   Accessor<TPanel>(
                                       "Color", PropKind::Color, [](const TPanel& o) { return o.Color(); },
                                       [](TPanel& o, TColor v) { o.SetColor(v); }),
                                   Accessor<TPanel>(
                                       "BorderStyle", PropKind::Enum, [](const TPanel& o) { return o.BorderStyle(); },
                                       [](TPanel& o, TBorderStyle v) { o.SetBorderStyle(v); }, BorderStyleNames()),
                                   Accessor<TPanel>(
                                       "BevelOuter", PropKind::Enum, [](const TPanel& o) { return o.BevelOuter(); },
                                       [](TPanel& o, TBevelCut v) { o.SetBevelOuter(v); }, BevelCutNames()),
                               });
  return table;
}

const PropertyTable& TShape::Properties() const {
  // The dotted names are plain strings to Find, which compares them whole: there is no "Brush" or
  // "Pen" entry to step through. Each write has its own setter, so one part of the brush or pen
  // can change without the rest being given.
  static const PropertyTable table(
      &TControl::Properties(), {
                                   Accessor<TShape>(
                                       "Brush.Color", PropKind::Color, [](const TShape& o) { return o.Brush().Color; },
                                       [](TShape& o, TColor v) { o.SetBrushColor(v); }),
                                   Accessor<TShape>(
                                       "Brush.Style", PropKind::Enum, [](const TShape& o) { return o.Brush().Style; },
                                       [](TShape& o, TBrushStyle v) { o.SetBrushStyle(v); }, BrushStyleNames()),
                                   Accessor<TShape>(
                                       "Pen.Color", PropKind::Color, [](const TShape& o) { return o.Pen().Color; },
                                       [](TShape& o, TColor v) { o.SetPenColor(v); }),
                                   Accessor<TShape>(
                                       "Pen.Style", PropKind::Enum, [](const TShape& o) { return o.Pen().Style; },
                                       [](TShape& o, TPenStyle v) { o.SetPenStyle(v); }, PenStyleNames()),
                                   Accessor<TShape>(
                                       "Pen.Width", PropKind::Integer, [](const TShape& o) { return o.Pen().Width; },
                                       [](TShape& o, std::int32_t v) { o.SetPenWidth(v); }),
                                   Accessor<TShape>(
                                       "Shape", PropKind::Enum, [](const TShape& o) { return o.Shape(); },
                                       [](TShape& o, TShapeType v) { o.SetShape(v); }, ShapeTypeNames()),
                               });
  return table;
}

const PropertyTable& TImage::Properties() const {
  // "Picture" carries a pointer to a TPicture, not the picture's bytes, so reading or writing the
  // property does not itself unpack anything.
  static const PropertyTable table(
      &TControl::Properties(),
      {
          Accessor<TImage>(
              "Picture", PropKind::Picture, [](const TImage& o) { return o.Picture(); },
              [](TImage& o, const TPicture* v) { o.SetPicture(v); }),
          Accessor<TImage>(
              "AutoSize", PropKind::Boolean, [](const TImage& o) { return o.AutoSize(); },
              [](TImage& o, bool v) { o.SetAutoSize(v); }),
          Accessor<TImage>(
              "Transparent", PropKind::Boolean, [](const TImage& o) { return o.Transparent(); },
              [](TImage& o, bool v) { o.SetTransparent(v); }),
          Accessor<TImage>(
              "Stretch", PropKind::Boolean, [](const TImage& o) { return o.Stretch(); },
              [](TImage& o, bool v) { o.SetStretch(v); }),
          Accessor<TImage>(
              "Center", PropKind::Boolean, [](const TImage& o) { return o.Center(); },
              [](TImage& o, bool v) { o.SetCenter(v); }),
      });
  return table;
}

const PropertyTable& TLabel::Properties() const {
  // Concat puts the font entries after the label's own, so Names and All list them last.
  // "Transparent" and "AutoSize" also occur in TImage's table, but the two tables are siblings, so
  // neither hides the other.
  static const PropertyTable table(
      &TControl::Properties(),
      Concat(
          {
              Accessor<TLabel>(
                  "Caption", PropKind::Text, [](const TLabel& o) { return o.Caption(); },
                  [](TLabel& o, std::string v) { o.SetCaption(v); }),
              Accessor<TLabel>(
                  "Transparent", PropKind::Boolean, [](const TLabel& o) { return o.Transparent(); },
                  [](TLabel& o, bool v) { o.SetTransparent(v); }),
              Accessor<TLabel>(
                  "WordWrap", PropKind::Boolean, [](const TLabel& o) { return o.WordWrap(); },
                  [](TLabel& o, bool v) { o.SetWordWrap(v); }),
              Accessor<TLabel>(
                  "AutoSize", PropKind::Boolean, [](const TLabel& o) { return o.AutoSize(); },
                  [](TLabel& o, bool v) { o.SetAutoSize(v); }),
          },
          FontProperties<TLabel>()));
  return table;
}

const PropertyTable& TStatusBar::Properties() const {
  // The panels are one property that holds the whole list: a single panel cannot be written by
  // name, so a caller changes one by reading the list, editing it and writing it back.
  static const PropertyTable table(
      &TControl::Properties(), {
                                   Accessor<TStatusBar>(
                                       "Color", PropKind::Color, [](const TStatusBar& o) { return o.Color(); },
                                       [](TStatusBar& o, TColor v) { o.SetColor(v); }),
                                   BoolProperty<TStatusBar>("SizeGrip", &TStatusBar::SizeGrip),
                                   BoolProperty<TStatusBar>("SimplePanel", &TStatusBar::SimplePanel),
                                   Accessor<TStatusBar>(
                                       "Panels", PropKind::StatusPanels,
                                       [](const TStatusBar& o) {
                                         // Gathered anew on each read from the bar's text and
                                         // width of every panel, in index order. A bar without
                                         // panels gives an empty list, and changing the result
                                         // does not touch the bar.
                                         std::vector<TStatusPanel> panels;
                                         for (int i = 0; i < o.PanelCount(); ++i)
                                           panels.push_back({o.PanelText(i), o.PanelWidth(i)});
                                         return panels;
                                       },
                                       [](TStatusBar& o, std::vector<TStatusPanel> v) { o.SetPanels(std::move(v)); }),
                               });
  return table;
}

const PropertyTable& TListBox::Properties() const {
  // The list box has both BevelKind and BevelOuter, each with its own list of names, whereas the
  // panel has only the latter. OnKeyDown uses KeyProperty because its handler also takes a key and
  // a shift state, unlike the notify events.
  static const PropertyTable table(
      &TControl::Properties(),
      Concat(
          {
              Accessor<TListBox>(
                  "Color", PropKind::Color, [](const TListBox& o) { return o.Color(); },
                  [](TListBox& o, TColor v) { o.SetColor(v); }),
              Accessor<TListBox>(
                  "ItemHeight", PropKind::Integer, [](const TListBox& o) { return o.ItemHeight(); },
                  [](TListBox& o, std::int32_t v) { o.SetItemHeight(v); }),
              Accessor<TListBox>(
                  "BorderStyle", PropKind::Enum, [](const TListBox& o) { return o.BorderStyle(); },
                  [](TListBox& o, TBorderStyle v) { o.SetBorderStyle(v); }, BorderStyleNames()),
              Accessor<TListBox>(
                  "BevelKind", PropKind::Enum, [](const TListBox& o) { return o.BevelKind(); },
                  [](TListBox& o, TBevelKind v) { o.SetBevelKind(v); }, BevelKindNames()),
              Accessor<TListBox>(
                  "BevelOuter", PropKind::Enum, [](const TListBox& o) { return o.BevelOuter(); },
                  [](TListBox& o, TBevelCut v) { o.SetBevelOuter(v); }, BevelCutNames()),
              KeyProperty<TListBox>("OnKeyDown", &TListBox::OnKeyDown),
          },
          FontProperties<TListBox>()));
  return table;
}

const PropertyTable& TForm::Properties() const {
  // Builds on the component table, not on TControl's, so entries such as "rect", "Left" or
  // "OnClick" are not found for a form. The client sizes are two properties over one setter: each
  // write passes the current value of the other side, so with a client area of 400 by 300, writing
  // ClientWidth 500 calls SetClientSize(500, 300).
  static const PropertyTable table(
      &PropertyTable::ForComponent(),
      Concat(
          {
              TextProperty<TForm>("Caption", &TForm::Caption),
              Accessor<TForm>(
                  "Width", PropKind::Integer, [](const TForm& o) { return o.Width(); },
                  [](TForm& o, std::int32_t v) { o.SetWidth(v); }),
              Accessor<TForm>(
                  "Height", PropKind::Integer, [](const TForm& o) { return o.Height(); },
                  [](TForm& o, std::int32_t v) { o.SetHeight(v); }),
              Accessor<TForm>(
                  "ClientWidth", PropKind::Integer, [](const TForm& o) { return o.ClientWidth(); },
                  [](TForm& o, std::int32_t v) { o.SetClientSize(v, o.ClientHeight()); }),
              Accessor<TForm>(
                  "ClientHeight", PropKind::Integer, [](const TForm& o) { return o.ClientHeight(); },
                  [](TForm& o, std::int32_t v) { o.SetClientSize(o.ClientWidth(), v); }),
              Accessor<TForm>(
                  "Color", PropKind::Color, [](const TForm& o) { return o.Color(); },
                  [](TForm& o, TColor v) { o.SetColor(v); }),
              BoolProperty<TForm>("KeyPreview", &TForm::KeyPreview),
              TextProperty<TForm>("ActiveControl", &TForm::ActiveControlName),
              NotifyProperty<TForm>("OnCreate", &TForm::OnCreate),
              NotifyProperty<TForm>("OnActivate", &TForm::OnActivate),
              NotifyProperty<TForm>("OnDeactivate", &TForm::OnDeactivate),
              KeyProperty<TForm>("OnKeyDown", &TForm::OnKeyDown),
              KeyProperty<TForm>("OnKeyUp", &TForm::OnKeyUp),
          },
          FontProperties<TForm>()));
  return table;
}

const PropertyTable& TTimer::Properties() const {
  // A timer has no place on screen, so it skips TControl's table and needs an "Enabled" entry of
  // its own.
  static const PropertyTable table(&PropertyTable::ForComponent(),
                                   {
                                       Accessor<TTimer>(
                                           "Enabled", PropKind::Boolean, [](const TTimer& o) { return o.Enabled(); },
                                           [](TTimer& o, bool v) { o.SetEnabled(v); }),
                                       Accessor<TTimer>(
                                           "Interval", PropKind::Integer, [](const TTimer& o) { return o.Interval(); },
                                           [](TTimer& o, std::int32_t v) { o.SetInterval(v); }),
                                       NotifyProperty<TTimer>("OnTimer", &TTimer::OnTimer),
                                   });
  return table;
}

const PropertyTable& TApplicationEvents::Properties() const {
  // Two events on top of "Tag". The form has events of the same names in its own table, bound to
  // its own members.
  static const PropertyTable table(
      &PropertyTable::ForComponent(),
      {
          NotifyProperty<TApplicationEvents>("OnActivate", &TApplicationEvents::OnActivate),
          NotifyProperty<TApplicationEvents>("OnDeactivate", &TApplicationEvents::OnDeactivate),
      });
  return table;
}

// Created on the first call, so it is ready even for a registration that runs during static
// initialisation.
ClassRegistry& ClassRegistry::Instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::Register(const std::string& className, Factory factory) {
  // A second registration under the same name replaces the first factory.
  factories_[className] = std::move(factory);
}

TComponent* ClassRegistry::Create(const std::string& className, TComponent* owner) const {
  auto it = factories_.find(className);
  // An unknown class gives null rather than an exception, so the caller has to check the result.
  // The owner goes to the factory unchanged.
  return it == factories_.end() ? nullptr : it->second(owner);
}

// Gives the registry's own entry, not a copy, so a caller that makes many objects of one class can
// look the name up once. Null means that the class is not registered.
const ClassRegistry::Factory* ClassRegistry::Find(const std::string& className) const {
  auto it = factories_.find(className);
  return it == factories_.end() ? nullptr : &it->second;
}

// Has to run before these classes can be created by name; until then Create returns null for them.
// TForm and TControl have property tables but are not registered here. A new component class needs
// a line here as well as a Properties table.
void RegisterPlatformClasses() {
  RegisterClass<TLabel>("TLabel");
  RegisterClass<TShape>("TShape");
  RegisterClass<TImage>("TImage");
  RegisterClass<TPanel>("TPanel");
  RegisterClass<TStatusBar>("TStatusBar");
  RegisterClass<TListBox>("TListBox");
  RegisterClass<TTimer>("TTimer");
  RegisterClass<TApplicationEvents>("TApplicationEvents");
}

}  // namespace vesk
