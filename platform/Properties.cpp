#include "platform/Properties.h"

#include "platform/Timer.h"

namespace vesk {

PropertyTable::PropertyTable(const PropertyTable* base, std::vector<PropertyInfo> own)
    : base_(base), own_(std::move(own)) {}

const PropertyInfo* PropertyTable::Find(std::string_view name) const {
  for (const PropertyInfo& info : own_)
    if (info.name == name) return &info;
  return base_ ? base_->Find(name) : nullptr;
}

std::vector<std::string> PropertyTable::Names() const {
  std::vector<std::string> names = base_ ? base_->Names() : std::vector<std::string>{};
  for (const PropertyInfo& info : own_) names.push_back(info.name);
  return names;
}

std::vector<const PropertyInfo*> PropertyTable::All() const {
  std::vector<const PropertyInfo*> all = base_ ? base_->All() : std::vector<const PropertyInfo*>{};
  for (const PropertyInfo& info : own_) all.push_back(&info);
  return all;
}

const PropertyTable& PropertyTable::Empty() {
  static const PropertyTable table(nullptr, {});
  return table;
}

const PropertyTable& PropertyTable::ForComponent() {
  static const PropertyTable table(&Empty(), {IntegerProperty<TComponent>("Tag", &TComponent::Tag)});
  return table;
}

const std::vector<std::string>& BrushStyleNames() {
  static const std::vector<std::string> names{"bsSolid", "bsClear",  "bsHorizontal", "bsVertical",
                                              "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
  return names;
}
const std::vector<std::string>& PenStyleNames() {
  static const std::vector<std::string> names{"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear"};
  return names;
}
const std::vector<std::string>& ShapeTypeNames() {
  static const std::vector<std::string> names{"stRectangle",   "stSquare",  "stRoundRect",
                                              "stRoundSquare", "stEllipse", "stCircle"};
  return names;
}
const std::vector<std::string>& AlignNames() {
  static const std::vector<std::string> names{"alNone", "alTop", "alClient"};
  return names;
}
const std::vector<std::string>& CursorNames() {
  static const std::vector<std::string> names{"crDefault", "crHandPoint"};
  return names;
}
const std::vector<std::string>& BorderStyleNames() {
  static const std::vector<std::string> names{"bsNone", "bsSingle"};
  return names;
}
const std::vector<std::string>& BevelCutNames() {
  static const std::vector<std::string> names{"bvNone", "bvLowered", "bvRaised"};
  return names;
}
const std::vector<std::string>& BevelKindNames() {
  static const std::vector<std::string> names{"bkNone", "bkTile", "bkSoft", "bkFlat"};
  return names;
}

namespace {

template <class E>
E AsEnum(const PropValue& v) {
  return static_cast<E>(v.integer);
}

std::int32_t AsInt(const PropValue& v) { return static_cast<std::int32_t>(v.integer); }

void ApplyFont(TFont& font, const std::string& which, const PropValue& v) {
  if (which == "Name") font.Name = v.text;
  if (which == "Height") font.Height = AsInt(v);
  if (which == "Color") font.Color = static_cast<TColor>(v.integer);
  if (which == "Style") {
    font.Bold = false;
    for (const std::string& style : v.list)
      if (style == "fsBold") font.Bold = true;
  }
}

template <class Object>
std::vector<PropertyInfo> FontProperties() {
  auto font = [](const char* which, PropKind kind) {
    std::string part = which;
    return Property<Object>(std::string("Font.") + which, kind,
                            [part](Object& o, const PropValue& v) { ApplyFont(o.Font, part, v); });
  };
  return {font("Name", PropKind::Text), font("Height", PropKind::Integer), font("Color", PropKind::Color),
          font("Style", PropKind::FontStyle)};
}

template <class T>
std::vector<PropertyInfo> Concat(std::vector<PropertyInfo> a, std::vector<PropertyInfo> b) {
  for (PropertyInfo& info : b) a.push_back(std::move(info));
  return a;
}

}  // namespace

const PropertyTable& TControl::Properties() const {
  static const PropertyTable table(
      &PropertyTable::ForComponent(),
      {
          Property<TControl>("rect", PropKind::Rect,
                             [](TControl& o, const PropValue& v) {
                               o.SetBounds(v.numbers.at(0), v.numbers.at(1), v.numbers.at(2), v.numbers.at(3));
                             }),
          Property<TControl>("Left", PropKind::Integer, [](TControl& o, const PropValue& v) { o.SetLeft(AsInt(v)); }),
          Property<TControl>("Top", PropKind::Integer, [](TControl& o, const PropValue& v) { o.SetTop(AsInt(v)); }),
          Property<TControl>("Width", PropKind::Integer,
                             [](TControl& o, const PropValue& v) { o.SetWidth(AsInt(v)); }),
          Property<TControl>("Height", PropKind::Integer,
                             [](TControl& o, const PropValue& v) { o.SetHeight(AsInt(v)); }),
          Property<TControl>("Visible", PropKind::Boolean,
                             [](TControl& o, const PropValue& v) { o.SetVisible(v.boolean); }),
          BoolProperty<TControl>("Enabled", &TControl::Enabled),
          Property<TControl>(
              "Cursor", PropKind::Enum, [](TControl& o, const PropValue& v) { o.Cursor = AsEnum<TCursor>(v); },
              CursorNames()),
          Property<TControl>(
              "Align", PropKind::Enum, [](TControl& o, const PropValue& v) { o.Align = AsEnum<TAlign>(v); },
              AlignNames()),
          IntegerProperty<TControl>("TabOrder", &TControl::TabOrder),
          NotifyProperty<TControl>("OnClick", &TControl::OnClick),
      });
  return table;
}

const PropertyTable& TPanel::Properties() const {
  static const PropertyTable table(
      &TControl::Properties(),
      {
          Property<TPanel>("Color", PropKind::Color,
                           [](TPanel& o, const PropValue& v) { o.SetColor(static_cast<TColor>(v.integer)); }),
          Property<TPanel>(
              "BorderStyle", PropKind::Enum,
              [](TPanel& o, const PropValue& v) { o.BorderStyle = AsEnum<TBorderStyle>(v); }, BorderStyleNames()),
          Property<TPanel>(
              "BevelOuter", PropKind::Enum, [](TPanel& o, const PropValue& v) { o.BevelOuter = AsEnum<TBevelCut>(v); },
              BevelCutNames()),
      });
  return table;
}

const PropertyTable& TShape::Properties() const {
  static const PropertyTable table(
      &TControl::Properties(),
      {
          Property<TShape>("Brush.Color", PropKind::Color,
                           [](TShape& o, const PropValue& v) { o.Brush.Color = static_cast<TColor>(v.integer); }),
          Property<TShape>(
              "Brush.Style", PropKind::Enum,
              [](TShape& o, const PropValue& v) { o.Brush.Style = AsEnum<TBrushStyle>(v); }, BrushStyleNames()),
          Property<TShape>("Pen.Color", PropKind::Color,
                           [](TShape& o, const PropValue& v) { o.Pen.Color = static_cast<TColor>(v.integer); }),
          Property<TShape>(
              "Pen.Style", PropKind::Enum, [](TShape& o, const PropValue& v) { o.Pen.Style = AsEnum<TPenStyle>(v); },
              PenStyleNames()),
          Property<TShape>("Pen.Width", PropKind::Integer,
                           [](TShape& o, const PropValue& v) { o.Pen.Width = AsInt(v); }),
          Property<TShape>(
              "Shape", PropKind::Enum, [](TShape& o, const PropValue& v) { o.Shape = AsEnum<TShapeType>(v); },
              ShapeTypeNames()),
      });
  return table;
}

const PropertyTable& TImage::Properties() const {
  static const PropertyTable table(
      &TControl::Properties(),
      {
          Property<TImage>("Picture", PropKind::Picture,
                           [](TImage& o, const PropValue& v) { o.SetPicture(v.picture); }),
          Property<TImage>("AutoSize", PropKind::Boolean,
                           [](TImage& o, const PropValue& v) { o.SetAutoSize(v.boolean); }),
          BoolProperty<TImage>("Transparent", &TImage::Transparent),
          BoolProperty<TImage>("Stretch", &TImage::Stretch),
          BoolProperty<TImage>("Center", &TImage::Center),
      });
  return table;
}

const PropertyTable& TLabel::Properties() const {
  static const PropertyTable table(
      &TControl::Properties(),
      Concat<TLabel>(
          {
              Property<TLabel>("Caption", PropKind::Text,
                               [](TLabel& o, const PropValue& v) { o.SetCaption(v.text); }),
              BoolProperty<TLabel>("Transparent", &TLabel::Transparent),
              BoolProperty<TLabel>("WordWrap", &TLabel::WordWrap),
              BoolProperty<TLabel>("AutoSize", &TLabel::AutoSize),
          },
          FontProperties<TLabel>()));
  return table;
}

const PropertyTable& TStatusBar::Properties() const {
  static const PropertyTable table(
      &TControl::Properties(),
      {
          Property<TStatusBar>("Color", PropKind::Color,
                               [](TStatusBar& o, const PropValue& v) { o.Color = static_cast<TColor>(v.integer); }),
          BoolProperty<TStatusBar>("SizeGrip", &TStatusBar::SizeGrip),
          BoolProperty<TStatusBar>("SimplePanel", &TStatusBar::SimplePanel),
          Property<TStatusBar>("Panels", PropKind::StatusPanels,
                               [](TStatusBar& o, const PropValue& v) { o.SetPanels(v.panels); }),
      });
  return table;
}

const PropertyTable& TListBox::Properties() const {
  static const PropertyTable table(
      &TControl::Properties(),
      Concat<TListBox>(
          {
              Property<TListBox>("Color", PropKind::Color,
                                 [](TListBox& o, const PropValue& v) { o.Color = static_cast<TColor>(v.integer); }),
              IntegerProperty<TListBox>("ItemHeight", &TListBox::ItemHeight),
              Property<TListBox>(
                  "BorderStyle", PropKind::Enum,
                  [](TListBox& o, const PropValue& v) { o.BorderStyle = AsEnum<TBorderStyle>(v); },
                  BorderStyleNames()),
              Property<TListBox>(
                  "BevelKind", PropKind::Enum,
                  [](TListBox& o, const PropValue& v) { o.BevelKind = AsEnum<TBevelKind>(v); }, BevelKindNames()),
              Property<TListBox>(
                  "BevelOuter", PropKind::Enum,
                  [](TListBox& o, const PropValue& v) { o.BevelOuter = AsEnum<TBevelCut>(v); }, BevelCutNames()),
              KeyProperty<TListBox>("OnKeyDown", &TListBox::OnKeyDown),
          },
          FontProperties<TListBox>()));
  return table;
}

const PropertyTable& TForm::Properties() const {
  static const PropertyTable table(
      &PropertyTable::ForComponent(),
      Concat<TForm>(
          {
              TextProperty<TForm>("Caption", &TForm::Caption),
              Property<TForm>("Width", PropKind::Integer, [](TForm& o, const PropValue& v) { o.SetWidth(AsInt(v)); }),
              Property<TForm>("Height", PropKind::Integer,
                              [](TForm& o, const PropValue& v) { o.SetHeight(AsInt(v)); }),
              Property<TForm>("ClientWidth", PropKind::Integer,
                              [](TForm& o, const PropValue& v) { o.SetClientSize(AsInt(v), o.ClientHeight()); }),
              Property<TForm>("ClientHeight", PropKind::Integer,
                              [](TForm& o, const PropValue& v) { o.SetClientSize(o.ClientWidth(), AsInt(v)); }),
              Property<TForm>("Color", PropKind::Color,
                              [](TForm& o, const PropValue& v) { o.Color = static_cast<TColor>(v.integer); }),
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
  static const PropertyTable table(
      &PropertyTable::ForComponent(),
      {
          Property<TTimer>("Enabled", PropKind::Boolean,
                           [](TTimer& o, const PropValue& v) { o.SetEnabled(v.boolean); }),
          Property<TTimer>("Interval", PropKind::Integer,
                           [](TTimer& o, const PropValue& v) { o.SetInterval(static_cast<std::int32_t>(v.integer)); }),
          NotifyProperty<TTimer>("OnTimer", &TTimer::OnTimer),
      });
  return table;
}

const PropertyTable& TApplicationEvents::Properties() const {
  static const PropertyTable table(&PropertyTable::ForComponent(),
                                   {
                                       NotifyProperty<TApplicationEvents>("OnActivate", &TApplicationEvents::OnActivate),
                                       NotifyProperty<TApplicationEvents>("OnDeactivate",
                                                                          &TApplicationEvents::OnDeactivate),
                                   });
  return table;
}

ClassRegistry& ClassRegistry::Instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::Register(const std::string& className, Factory factory) {
  factories_[className] = std::move(factory);
}

TComponent* ClassRegistry::Create(const std::string& className, TComponent* owner) const {
  auto it = factories_.find(className);
  return it == factories_.end() ? nullptr : it->second(owner);
}

bool ClassRegistry::Knows(const std::string& className) const { return factories_.count(className) != 0; }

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
