// Field table of the economy groups, in declaration order.
#include "game/control/EconomySettings.h"

// Gives the engine one table that ties each economy value's text name to its member, so that
// generic code can reach the values by name. A member left out of the list cannot be reached
// through this table.
const engine::FieldTable& EconomySettings::Fields() const {
  using E = EconomySettings;
  // Built once, on the first call, and shared by every instance: the entries hold pointers to
  // members, not values, so the table stays right whichever object it is applied to.
  static const engine::FieldTable table({
      engine::Field("opPriceVar", &E::opPriceVar),
      engine::Field("upgradeVar", &E::upgradeVar),
      engine::Field("standPriceVar", &E::standPriceVar),
      engine::Field("opVar1", &E::opVar1),
      engine::Field("opVar2", &E::opVar2),
      engine::Field("upVar1", &E::upVar1),
      engine::Field("upVar2", &E::upVar2),
      engine::Field("payment", &E::payment),
      engine::Field("paymentMultiplier", &E::paymentMultiplier),
      engine::Field("opClickCapacity", &E::opClickCapacity),
      engine::Field("upClickCapacity", &E::upClickCapacity),
      engine::Field("speedDown", &E::speedDown),
      engine::Field("speedUp", &E::speedUp),
      engine::Field("turnTime", &E::turnTime),
      engine::Field("productSpeed", &E::productSpeed),
      engine::Field("productSpeedUp", &E::productSpeedUp),
      engine::Field("productSpeedDown", &E::productSpeedDown),
      engine::Field("yuzdeOp", &E::yuzdeOp),
      engine::Field("yuzdeMerge", &E::yuzdeMerge),
      engine::Field("yuzdeStand", &E::yuzdeStand),
      engine::Field("newMapPrice", &E::newMapPrice),
      engine::Field("_keyMoneyPer", &E::_keyMoneyPer),
      engine::Field("_keyCurrentOpPrice", &E::_keyCurrentOpPrice),
      engine::Field("_keyCurrentUpPrice", &E::_keyCurrentUpPrice),
      engine::Field("_keyCurrentStandPrice", &E::_keyCurrentStandPrice),
  });
  return table;
}
