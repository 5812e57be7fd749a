// The alternate floor's price rule: whole-number prices grown by one counter shared by workers and
// merges (+1 per placed worker and per completed merge), and a stand price that doubles.
#pragma once

struct AlternatePrices {
  int opVar1 = 0, opVar2 = 0;  // worker: price + opVar1 + n x opVar2
  int upVar1 = 0, upVar2 = 0;  // merge: price + upVar1 + n x upVar2

  int NextOp(int price, int n) const { return price + opVar1 + n * opVar2; }
  int NextUp(int price, int n) const { return price + upVar1 + n * upVar2; }
  // Not the main floor's + 3500.
  static int NextStand(int price) { return 2 * price + 4000; }
};
