// The shown, missed and skipped ad records: their JSON payloads as published, their text form,
// value equality across fields and record types, and a hash that agrees with equality.
#include <gtest/gtest.h>

#include <optional>
#include <unordered_set>

#include "framework/analytics/AdImpressionEvent.h"
#include "framework/analytics/AdImpressionMissedEvent.h"
#include "framework/analytics/AdImpressionSkippedEvent.h"
#include "tests/support/RecordingServices.h"

namespace {
using namespace Velmora::Analytics;
using Impression = AdImpressionEvent::Data;
using Missed = AdImpressionMissedEvent::Data;
using Skipped = AdImpressionSkippedEvent::Data;

// Raises the record on a fresh channel of type Channel and returns the published data.
template <class Channel, class Record>
std::string PublishedData(const Record& record) {
  // Both objects are new for each call, so the published list starts empty and the size check
  // below counts this raise alone.
  testing_support::RecordingServices services;
  Channel channel;
  channel.eventType = "E";
  channel.Raise(record, false, "");
  EXPECT_EQ(services.record().published.size(), 1u);
  // at(0) throws when nothing was published, so the test fails there instead of reading past an
  // empty list.
  EXPECT_EQ(services.record().published.at(0).name, "E");
  return services.record().published.at(0).data.value_or("<no data>");
}

TEST(AdRecordPayload, ImpressionMembersFollowFieldOrder) {
  EXPECT_EQ(
      PublishedData<AdImpressionEvent>(Impression(0.0012, "TIME_TRIGGER", "INTER", "U", "Northwind Ads")),
      R"({"revenue":0.0012,"placement":"TIME_TRIGGER","adFormat":"INTER","adUnitId":"U","network":"Northwind Ads"})");
}

TEST(AdRecordPayload, ZeroRevenueIsWrittenAsADecimalAndAbsentTextsAsNull) {
  // The payload is compared as text, so 0.0 and 0 would differ here even though a JSON reader
  // takes both as the same number.
  EXPECT_EQ(PublishedData<AdImpressionEvent>(Impression(0, std::nullopt, std::nullopt, std::nullopt, std::nullopt)),
            R"({"revenue":0.0,"placement":null,"adFormat":null,"adUnitId":null,"network":null})");
}

TEST(AdRecordPayload, MissedAndSkippedHoldTheSameMembersInOppositeOrders) {
  EXPECT_EQ(PublishedData<AdImpressionMissedEvent>(Missed("TIME_TRIGGER", "U")),
            R"({"placement":"TIME_TRIGGER","adUnitId":"U"})");
  // Comparing text rather than parsed objects is what makes member order count here.
  EXPECT_EQ(PublishedData<AdImpressionSkippedEvent>(Skipped("TIME_TRIGGER", "U")),
            R"({"adUnitId":"U","placement":"TIME_TRIGGER"})");
  EXPECT_EQ(PublishedData<AdImpressionMissedEvent>(Missed(std::nullopt, "U")), R"({"placement":null,"adUnitId":"U"})");
}

TEST(AdRecordPayload, TextsAreEscapedNotSpliced) {
  // The input holds a real quote and a real line feed; the raw string expects each as a backslash
  // pair, which keeps the object valid JSON.
  EXPECT_EQ(PublishedData<AdImpressionMissedEvent>(Missed("SCENE_TRANSITION_\"Main\"\n", "U")),
            R"({"placement":"SCENE_TRANSITION_\"Main\"\n","adUnitId":"U"})");
}

struct TextCase {
  std::string printed;
  std::string expected;
};

TEST(AdRecordText, PrintsDataThenEachFieldInOrder) {
  // An absent text prints like an empty one, so the text form cannot tell them apart, although
  // equality does. The two spaces before a closing brace are the one after the equals sign and the
  // one before the brace, with an empty value between them.
  const TextCase cases[] = {
      {Missed("TIME_TRIGGER", "U").ToString(), "Data { placement = TIME_TRIGGER, adUnitId = U }"},
      {Skipped("TIME_TRIGGER", "U").ToString(), "Data { adUnitId = U, placement = TIME_TRIGGER }"},
      {Missed(std::nullopt, "U").ToString(), "Data { placement = , adUnitId = U }"},
      {Skipped(std::nullopt, "U").ToString(), "Data { adUnitId = U, placement =  }"},
      {Impression(0.0012, "RV_SPEED", "REWARDED", "U", "N").ToString(),
       "Data { revenue = 0.0012, placement = RV_SPEED, adFormat = REWARDED, adUnitId = U, network = N }"},
      {Impression(0, "", "", "", "").ToString(),
       "Data { revenue = 0.0, placement = , adFormat = , adUnitId = , network =  }"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.printed, c.expected);
}

TEST(AdRecordEquality, RecordsWithEqualFieldsAreEqualAndACopyEqualsItsOriginal) {
  const Impression a(0.5, "P", "F", "U", "N");
  const Impression copy = a;
  EXPECT_EQ(copy, a);
  EXPECT_TRUE(a.Equals(&copy));
  EXPECT_EQ(Missed("P", "U"), Missed("P", "U"));
  EXPECT_EQ(Skipped("P", std::nullopt), Skipped("P", std::nullopt));
}

TEST(AdRecordEquality, EveryFieldTakesPart) {
  const Impression base(0.5, "P", "F", "U", "N");
  // Each entry departs from base in one field, and the last only in letter case, so a comparison
  // that skips a field or ignores case fails on an entry that d.ToString() names.
  const Impression differing[] = {
      Impression(0.25, "P", "F", "U", "N"), Impression(0.5, "Q", "F", "U", "N"), Impression(0.5, "P", "G", "U", "N"),
      Impression(0.5, "P", "F", "V", "N"),  Impression(0.5, "P", "F", "U", "M"), Impression(0.5, "p", "F", "U", "N"),
  };
  for (const auto& d : differing) {
    EXPECT_NE(d, base) << d.ToString();
    EXPECT_FALSE(base.Equals(&d)) << d.ToString();
  }
  EXPECT_NE(Missed("P", "U"), Missed("P", "V"));
  EXPECT_NE(Skipped("P", "U"), Skipped("Q", "U"));
}

TEST(AdRecordEquality, AnAbsentTextDiffersFromTheEmptyOne) {
  EXPECT_NE(Missed(std::nullopt, "U"), Missed("", "U"));
  EXPECT_NE(Impression(0, "P", "F", "U", std::nullopt), Impression(0, "P", "F", "U", ""));
}

TEST(AdRecordEquality, EqualValuesOfDifferentRecordTypesAreNotEqual) {
  const Missed missed("P", "U");
  const Skipped skipped("P", "U");
  // Equals accepts a pointer to another record type, so the type has to be compared as well as the
  // fields, which here hold the same texts.
  EXPECT_FALSE(missed.Equals(&skipped));
  EXPECT_FALSE(skipped.Equals(&missed));
}

TEST(AdRecordEquality, NothingEqualsARecordButTwoAbsentRecordsAreEqual) {
  const Missed missed("P", "U");
  EXPECT_FALSE(missed.Equals(nullptr));
  EXPECT_NE(std::optional<Missed>(missed), std::nullopt);
  EXPECT_EQ(std::optional<Missed>(), std::optional<Missed>());
}

TEST(AdRecordHash, EqualRecordsHashAlikeSoASetKeepsOneOfThem) {
  std::unordered_set<Impression> impressions;
  impressions.insert(Impression(0.5, "P", "F", "U", "N"));
  impressions.insert(Impression(0.5, "P", "F", "U", "N"));
  // The absent network makes this a different key, so the set ends with two entries: the repeated
  // record and this one.
  impressions.insert(Impression(0.5, "P", "F", "U", std::nullopt));
  EXPECT_EQ(impressions.size(), 2u);
  // 0.0 and -0.0 compare equal but differ in their bits, so hashing the raw bits would give equal
  // numbers different hashes and could let a set keep both records.
  EXPECT_EQ(Impression(0.0, "P", "F", "U", "N").Hash(), Impression(-0.0, "P", "F", "U", "N").Hash());
}

TEST(AdRecordHash, CombinesTheRecordTypeAndTheFieldOrder) {
  EXPECT_NE(Missed("P", "U").Hash(), Skipped("P", "U").Hash());
  // Swapping the texts must change the hash, which a symmetric mix such as a plain XOR of the
  // field hashes would not do.
  EXPECT_NE(Missed("P", "U").Hash(), Missed("U", "P").Hash());
}

}  // namespace
