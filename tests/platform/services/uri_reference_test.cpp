// Resolving a Location against the URL that sent it: RFC 3986's own examples, normal and
// abnormal, against its base, and what a request leaves out.
#include <gtest/gtest.h>

#include "platform/services/UriReference.h"

using services::ResolveUriReference;
using services::WithoutFragment;

namespace {
constexpr const char* kBase = "http://a/b/c/d;p?q";

struct Row {
  const char* reference;
  const char* target;
};

void ExpectResolved(const std::vector<Row>& rows) {
  for (const Row& row : rows)
    EXPECT_EQ(ResolveUriReference(kBase, row.reference), row.target) << '"' << row.reference << '"';
}
}  // namespace

TEST(UriReference, TheNormalExamplesOfRfc3986ResolveAsItSays) {
  ExpectResolved({
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
  });
}

TEST(UriReference, TheAbnormalExamplesOfRfc3986ResolveAsItSays) {
  ExpectResolved({
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},  // the strict reading: a scheme of its own makes the reference absolute
  });
}

TEST(UriReference, ABaseWithoutAPathOrWithDotSegmentsOfItsOwn) {
  const struct {
    const char* base;
    const char* reference;
    const char* target;
  } rows[] = {
      {"http://a", "g", "http://a/g"},
      {"http://a", "?y", "http://a?y"},
      {"http://a:8080", "../g", "http://a:8080/g"},
      {"https://a/b/c", "//d/e/../f", "https://d/f"},
      {"https://a/b/c", "HTTP://D/./e", "HTTP://D/e"},
      {"http://a/b/c?q#f", "#g", "http://a/b/c?q#g"},
      {"http://a/b/c?q#f", "", "http://a/b/c?q"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ResolveUriReference(row.base, row.reference), row.target) << row.base << " + " << row.reference;
}

TEST(UriReference, ARequestLeavesTheFragmentOut) {
  EXPECT_EQ(WithoutFragment("http://a/b?q#s"), "http://a/b?q");
  EXPECT_EQ(WithoutFragment("http://a/b#s#t"), "http://a/b");
  EXPECT_EQ(WithoutFragment("http://a/b"), "http://a/b");
}
