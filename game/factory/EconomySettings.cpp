// Field table of the economy groups, in declaration order, with what each field accepts. The
// bounds keep the authored economies and their remote variants, and keep every amount the game
// derives from them finite and non-negative however long it is played in single precision: a
// price, a payment or a capacity is never negative, a multiplier or a growth fraction stays within
// what a designer would tune, and a speed or an interval stays where the line still works.
#include "game/factory/EconomySettings.h"

#include <string>
#include <utility>

#include "game/line/Tier.h"

namespace {
constexpr double kMaxPrice = 1e12;       // starting and unlock prices
constexpr double kMaxFormulaTerm = 1e9;  // base and step of a price formula
constexpr double kMaxPayment = 1e9;      // pay of one processing
constexpr double kMaxPaymentMultiplier = 100;
constexpr double kMaxClickCapacity = 10000;
constexpr double kMaxGrowth = 10;  // a price grows by at most ten times itself per purchase

// One pay figure for each tier of the tier table.
bool OnePerTier(const engine::Json& payment, std::string& why) {
  const size_t tiers = static_cast<size_t>(TierCount());
  if (payment.size() == tiers) return true;
  const std::string elements = std::to_string(payment.size()) + (payment.size() == 1 ? " element" : " elements");
  why = "has " + elements + " where " + std::to_string(tiers) + ", one a tier of the tier table, are accepted";
  return false;
}

// A field of the values, as a field of the group that holds them.
template <class T>
engine::FieldInfo Field(std::string name, T EconomyValues::*member) {
  return engine::Field(std::move(name), static_cast<T EconomySettings::*>(member));
}
}  // namespace

const engine::FieldTable& EconomySettings::Fields() const {
  using E = EconomyValues;
  static const engine::FieldTable table({
      Field("opPriceVar", &E::opPriceVar).Range(0, kMaxPrice),
      Field("upgradeVar", &E::upgradeVar).Range(0, kMaxPrice),
      Field("standPriceVar", &E::standPriceVar).Range(0, kMaxPrice),
      Field("opVar1", &E::opVar1).Range(0, kMaxFormulaTerm),
      Field("opVar2", &E::opVar2).Range(0, kMaxFormulaTerm),
      Field("upVar1", &E::upVar1).Range(0, kMaxFormulaTerm),
      Field("upVar2", &E::upVar2).Range(0, kMaxFormulaTerm),
      Field("payment", &E::payment).Range(0, kMaxPayment).Length(1, kMaxTiers).Checked(OnePerTier),
      Field("paymentMultiplier", &E::paymentMultiplier).Range(0, kMaxPaymentMultiplier),
      Field("opClickCapacity", &E::opClickCapacity).Range(0, kMaxClickCapacity),
      Field("upClickCapacity", &E::upClickCapacity).Range(0, kMaxClickCapacity),
      // units a second along the belt: a product must move, and not so fast that it skips a worker
      Field("speedDown", &E::speedDown).Range(0.1, 20),
      Field("speedUp", &E::speedUp).Range(0.1, 20),
      Field("turnTime", &E::turnTime).Range(0.01, 10),  // seconds
      Field("productSpeed", &E::productSpeed).Range(0, 100),
      // seconds between spawns: at least a few frames, so products never pile up frame after frame
      Field("productSpeedUp", &E::productSpeedUp).Range(0.1, 60),
      Field("productSpeedDown", &E::productSpeedDown).Range(0.1, 60),
      Field("yuzdeOp", &E::yuzdeOp).Range(0, kMaxGrowth),
      Field("yuzdeMerge", &E::yuzdeMerge).Range(0, kMaxGrowth),
      Field("yuzdeStand", &E::yuzdeStand).Range(0, kMaxGrowth),
      // one a factory
      Field("newMapPrice", &E::newMapPrice).Range(0, kMaxPrice).Length(1, static_cast<size_t>(kMaxFactories)),
      // the keys the factory's save was written under: a remote value would lose or mix up saves
      Field("_keyMoneyPer", &E::_keyMoneyPer).NotRemote(),
      Field("_keyCurrentOpPrice", &E::_keyCurrentOpPrice).NotRemote(),
      Field("_keyCurrentUpPrice", &E::_keyCurrentUpPrice).NotRemote(),
      Field("_keyCurrentStandPrice", &E::_keyCurrentStandPrice).NotRemote(),
  });
  return table;
}
