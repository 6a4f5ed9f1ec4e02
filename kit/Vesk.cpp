/*
 * Gives a new hero his starting statistics, adds two entries to the properties of a person and
 * registers the kit's classes by name. The registration has to run before a description is
 * applied, because its objects are created through those names.
 */
#include "kit/Vesk.h"

#include "kit/VeskBadguy.h"
#include "kit/VeskDoor.h"
#include "kit/VeskHiddenWall.h"
#include "kit/VeskItem.h"
#include "kit/VeskPortal.h"
#include "kit/VeskSpikes.h"
#include "kit/VeskTrigger.h"
#include "kit/VeskWall.h"
#include "platform/Properties.h"

namespace vesk {

namespace {
constexpr const char* CreditLine = "VeskGame scene kit, written by the VeskGame team";
}

TVesk::TVesk(TComponent* owner) : TVeskPerson(owner) {
  SetKind(TClassKind::Vesk);
  FAbout = CreditLine;
  // These values hold until a description or the game assigns others.
  SetLife(20);
  SetAttack(1);
  SetDefense(0);
  Stats()->PersonName = "Vesk";
}

// The empty body lets About be assigned like any other property while FAbout keeps its text.
void TVesk::ShowAbout(const std::string&) {}

const PropertyTable& TVesk::Properties() const {
  // Built on the first call and shared by all heroes; the pointer links it to the inherited
  // entries.
  static const PropertyTable table(&TVeskPerson::Properties(),
                                   {
                                       IntegerProperty<TVesk>("Continues", &TVesk::Continues),
                                       Accessor<TVesk>(
                                           "About", PropKind::Text, [](const TVesk& o) { return o.About(); },
                                           [](TVesk& o, std::string v) { o.ShowAbout(v); }),
                                   });
  return table;
}

// Each name must equal the ClassName of its class.
void RegisterKitClasses() {
  RegisterClass<TVeskObject>("TVeskObject");
  RegisterClass<TVeskWall>("TVeskWall");
  RegisterClass<TVeskHiddenWall>("TVeskHiddenWall");
  RegisterClass<TVeskDoor>("TVeskDoor");
  RegisterClass<TVeskPortal>("TVeskPortal");
  RegisterClass<TVeskSpikes>("TVeskSpikes");
  RegisterClass<TVeskTrigger>("TVeskTrigger");
  RegisterClass<TVeskItem>("TVeskItem");
  RegisterClass<TVeskPerson>("TVeskPerson");
  RegisterClass<TVeskBadguy>("TVeskBadguy");
  RegisterClass<TVesk>("TVesk");
}

}  // namespace vesk
