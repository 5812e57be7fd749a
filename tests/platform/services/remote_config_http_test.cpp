// The remote-config client as a production HTTP client, against the project's loopback servers:
// it follows redirects (never from HTTPS down to HTTP) within one deadline, asks conditionally and
// keeps its values on a 304, waits as long as a busy server asks, tells every server who it is,
// takes gzip, and never keeps or sends a header value that could break its request apart.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/services/ClientIdentity.h"
#include "tests/platform/services/remote_config_client_fixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestCertificates.h"

using namespace remoteconfigclienttest;
using services::ClientIdentity;
using testing_support::LoopbackHttpServer;
using testing_support::TestCertificateAuthority;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;

namespace {
// Has to equal the interval in kBootSettings: 30 * 60 * 1000 = 1800000 ms. The expected next fetch
// times are computed from it.
constexpr int64_t kInterval = 30 * kMinute;
// The key A_x does not occur in kTwoValues, so a test can tell from the keys alone whether the
// kept or the fetched values are active.
const char* const kKept = R"({"A_x":"1"})";

Reply Redirect(int status, const std::string& location) { return Reply(status, "").With("Location", location); }

// A plain and a TLS server answering from one table of routes (path to reply); "{http}" and
// "{https}" in a reply's headers stand for the two servers' origins. Any other path serves the
// two values.
struct RoutedServers {
  // The order of the members matters. They are built from top to bottom, so the CA exists before
  // it issues the TLS server's certificate, and the mutex and the table exist before a server can
  // call Route. Destruction runs backwards, so both servers are gone before what they use.
  TestCertificateAuthority ca{"Test CA"};
  // Guards routes, which the test replaces through SetRoutes while Route may be reading it for a
  // request.
  std::mutex mutex;
  std::map<std::string, Reply> routes;
  LoopbackHttpServer http{[this](const Request& r) { return Route(r); }};
  LoopbackHttpServer https{[this](const Request& r) { return Route(r); }, ca.Issue({"127.0.0.1"})};

  // Replaces the whole table, so no route of an earlier case is left to answer in a later one.
  void SetRoutes(std::map<std::string, Reply> table) {
    std::lock_guard lock(mutex);
    routes = std::move(table);
  }
  // Turns "{http}/a" into the plain server's origin followed by /a. The ports are known only once
  // the servers run, so the tables are written with placeholders. The tests put their expected
  // URLs and reasons through the same function, so both sides agree.
  std::string Expand(std::string text) const {
    for (const auto& [name, server] : {std::pair{"{http}", &http}, std::pair{"{https}", &https}})
      for (size_t at; (at = text.find(name)) != std::string::npos;)
        text.replace(at, std::string(name).size(), server->url(""));
    return text;
  }
  Reply Route(const Request& r) {
    std::lock_guard lock(mutex);
    // The target includes the query, so a route for a URL with one must be keyed with it, as
    // "/dir/a?x=1" is.
    const auto it = routes.find(r.target);
    // Works on a copy, so the placeholders in the table stay as written. An unknown path also gets
    // the two values, which means that a wrongly resolved Location would still deliver them; it is
    // the final URL in the log line that shows the mistake.
    Reply reply = it != routes.end() ? it->second : Reply(200, kTwoValues);
    for (auto& [name, value] : reply.headers) value = Expand(value);
    return reply;
  }
};

// Routes /r<n> to /r<n-1>, down to /r1, which leads to /doc.
std::map<std::string, Reply> Chain(int redirects) {
  std::map<std::string, Reply> routes;
  // Chain(5) gives /r5 to /r4 and so on to /r1, which leads to /doc: a fetch from /r5 meets
  // exactly five redirects. /doc has no route and so serves the values.
  for (int n = redirects; n >= 1; --n)
    routes.emplace("/r" + std::to_string(n), Redirect(302, n == 1 ? "/doc" : "/r" + std::to_string(n - 1)));
  return routes;
}

std::string Gzip(const std::string& text) {
  z_stream z{};
  // The window size is 15 bits and the added 16 asks zlib for a gzip header and trailer in place
  // of its own, to match the "Content-Encoding: gzip" the reply carries.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // +16: gzip framing
  // deflateBound gives the largest size the output can need, so the single deflate call below can
  // finish without a loop that grows the buffer.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  // The cast drops const because zlib's next_in may be declared without it; deflate reads the
  // input and does not write to it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the buffer down to the bytes written. Left at full size, the body would end in zero bytes
  // that are not part of the gzip data.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct RemoteConfigHttpTest : RemoteConfigClientTest {
  // A store as a run half an hour after the last fetch from source leaves it: the kept values due
  // for a new fetch.
  void KeepValues(const std::string& source) {
    disk->SetString(RemoteConfigClient::kActiveValuesKey, kKept);
    disk->SetString(RemoteConfigClient::kLastFetchSourceKey, source);
    // 31 minutes back, one more than the interval, so a run on the same source fetches instead of
    // skipping.
    disk->SetString(RemoteConfigClient::kLastFetchTimeKey, std::to_string(nowMs - kInterval - kMinute));
  }
  // The one line the fetch wrote.
  std::string Line() const {
    // With any other number of lines it gives a text such as "<2 lines>", so a failing comparison
    // shows the count. Callers clear the log after StartRun, or lines from the start of the run
    // would count too.
    const auto& lines = log.lines();
    return lines.size() == 1 ? lines.front() : "<" + std::to_string(lines.size()) + " lines>";
  }
};
}  // namespace

// ---- redirects ---------------------------------------------------------------------------------

namespace {
// The texts may hold "{http}" and "{https}". Route expands those in the replies' headers; the test
// expands start, finalUrl and reason before it uses them.
struct RedirectCase {
  std::string name;
  std::map<std::string, Reply> routes;
  std::string start;     // the source
  std::string finalUrl;  // where the last answer came from; the log line names it
  std::string reason;    // empty: the values are delivered
};

std::vector<RedirectCase> RedirectCases() {
  std::vector<RedirectCase> cases;
  for (int status : {301, 302, 303, 307, 308})
    cases.push_back(
        {"HTTP " + std::to_string(status), {{"/a", Redirect(status, "/doc")}}, "{http}/a", "{http}/doc", ""});
  // Exactly at the limit: the fifth redirect leads to /doc and is still followed.
  cases.push_back({"five redirects in a row", Chain(5), "{http}/r5", "{http}/doc", ""});
  // From /r6 the five allowed redirects lead to /r5, /r4, /r3, /r2 and /r1. The answer of /r1 is
  // the sixth, which is not followed, so /r1 is the final URL.
  cases.push_back({"a sixth redirect", Chain(6), "{http}/r6", "{http}/r1", "the server redirected more than 5 times"});
  // /a leads to /b and /b back to /a. The client stops at the second redirect, far below the limit
  // of five, because it has already asked /a; the last answer came from /b.
  cases.push_back({"a loop",
                   {{"/a", Redirect(302, "/b")}, {"/b", Redirect(302, "/a")}},
                   "{http}/a",
                   "{http}/b",
                   "the redirects go round in a loop (back to {http}/a)"});
  cases.push_back(
      {"an upgrade from http to https", {{"/a", Redirect(301, "{https}/doc")}}, "{http}/a", "{https}/doc", ""});
  // The target is not asked at all: the final URL stays the https one, and the test also checks
  // that the plain server received nothing.
  cases.push_back({"a step down from https to http",
                   {{"/a", Redirect(302, "{http}/doc")}},
                   "{https}/a",
                   "{https}/a",
                   "the server answered HTTP 302 to {http}/doc: a redirect from https:// to http:// is refused"});
  // The relative name replaces the last part of the path, and the old query goes with it:
  // /dir/a?x=1 and b.json make /dir/b.json.
  cases.push_back({"a Location relative to the folder",
                   {{"/dir/a?x=1", Redirect(307, "b.json")}},
                   "{http}/dir/a?x=1",
                   "{http}/dir/b.json",
                   ""});
  // Resolved from the folder /dir/sub/: the ".." removes sub, which leaves /dir/doc/good.
  cases.push_back({"a Location that climbs out of the folder",
                   {{"/dir/sub/a", Redirect(302, "../doc/good")}},
                   "{http}/dir/sub/a",
                   "{http}/dir/doc/good",
                   ""});
  // From /a there is no folder to climb out of, so the surplus ".." parts are dropped and the path
  // starts at the root.
  cases.push_back(
      {"a Location that climbs past the root", {{"/a", Redirect(302, "../../doc")}}, "{http}/a", "{http}/doc", ""});
  // A bare query keeps the whole path, its last part included, unlike a relative name, which
  // replaces that part.
  cases.push_back({"a Location of a query alone",
                   {{"/dir/doc", Redirect(302, "?v=2")}},
                   "{http}/dir/doc",
                   "{http}/dir/doc?v=2",
                   ""});
  // The request for a URL without a path asks for "/", hence the key of the route. The URL itself
  // gains no slash: the log line shows the query directly after the port.
  cases.push_back({"a Location of a query alone from a URL without a path",
                   {{"/", Redirect(302, "?v=2")}},
                   "{http}",
                   "{http}?v=2",
                   ""});
  // The fragment is missing from the logged URL too, and the "./" is resolved away.
  cases.push_back({"a Location with a fragment, which is not sent",
                   {{"/a", Redirect(302, "./doc#part")}},
                   "{http}/a",
                   "{http}/doc",
                   ""});
  cases.push_back({"a redirect without a Location",
                   {{"/a", Reply(302, "")}},
                   "{http}/a",
                   "{http}/a",
                   "the server answered HTTP 302 without a Location"});
  cases.push_back({"a redirect out of HTTP",
                   {{"/a", Redirect(302, "ftp://127.0.0.1/doc")}},
                   "{http}/a",
                   "{http}/a",
                   "the server answered HTTP 302 to ftp://127.0.0.1/doc, which is not an http:// or https:// URL"});
  return cases;
}
}  // namespace

TEST_F(RemoteConfigHttpTest, RedirectsAreFollowedUpToFiveNeverFromHttpsToHttpAndTheLogLineNamesTheFinalUrl) {
  RoutedServers servers;
  for (const RedirectCase& c : RedirectCases()) {
    SCOPED_TRACE(c.name);
    servers.SetRoutes(c.routes);
    const std::string start = servers.Expand(c.start), finalUrl = servers.Expand(c.finalUrl);
    // The empty source matches no case's start, so the fetch is due as one from a new source,
    // while A_x is in place to show whether a failure leaves it alone.
    KeepValues("");
    // The two servers live through all the cases and their counts keep growing, so the check at
    // the end of the loop needs this starting point.
    const int plainBefore = servers.http.requests();
    StartRun(start, kBootSettings, servers.ca.certFile());
    log.Clear();
    const auto task = Fetch();
    // The log line names the source alone when the last answer came from it, and adds the
    // redirect's end otherwise: "start (redirected to final)". The refused redirects in the table
    // that fail at the first answer take the short form.
    const std::string where = finalUrl == start ? start : start + " (redirected to " + finalUrl + ")";
    if (c.reason.empty()) {
      EXPECT_TRUE(task.Result());
      EXPECT_EQ(Value("LevelSettings_vibrationOn"), "false");
      EXPECT_EQ(Line(), "Remote config fetched 2 values from " + where + " and activated them");
      EXPECT_EQ(client->NextFetchMs(), nowMs + kInterval);
    } else {
      EXPECT_TRUE(task.IsFaulted());
      EXPECT_EQ(Keys(), std::vector<std::string>{"A_x"});
      EXPECT_EQ(Line(), "Remote config fetch from " + where + " failed (" + servers.Expand(c.reason) +
                            "); keeping the active values");
      // NextFetchMs may lie in the past, so "due now" is checked as not later than now and not as
      // an equal time.
      EXPECT_LE(client->NextFetchMs(), nowMs) << "a failed fetch is tried again at once";
    }
    // rfind with position 0 tests for a prefix. It looks at c.start, where the placeholder still
    // stands, and not at the expanded URL.
    if (c.start.rfind("{https}", 0) == 0) {
      EXPECT_EQ(servers.http.requests(), plainBefore) << "nothing went out in plain";
    }
  }
}

TEST_F(RemoteConfigHttpTest, EveryHopOfARedirectChainCountsAgainstTheOneDeadline) {
  // Each hop answers in 150 ms, well within the 400 ms time-out; four of them are not.
  LoopbackHttpServer server([](const Request& r) {
    std::this_thread::sleep_for(150ms);
    // Takes the digit from targets such as "/r3", which redirects to /r2, and so on to /r0, which
    // serves the values. A full chain is therefore four answers.
    const int n = r.target.size() > 2 ? r.target[2] - '0' : 0;
    return n > 0 ? Redirect(302, "/r" + std::to_string(n - 1)) : Reply(200, kTwoValues);
  });
  StartRun(server.url("/r3"), {400, 0});
  EXPECT_TRUE(Fetch().IsFaulted());
  EXPECT_EQ(log.Count("failed (no answer within 400 ms)"), 1u);
  // With 150 ms an answer, the third request goes out at about 300 ms and the deadline of 400 ms
  // falls before its answer, so the fourth is not sent. A deadline that restarted at each hop
  // would let the fetch succeed after about 600 ms.
  EXPECT_LE(server.requests(), 3);
}

// ---- conditional fetches and polite retries ----------------------------------------------------

namespace {
// The server's document is "v1"; it answers 304 to a request that names it.
Reply Versioned(const Request& r) {
  // The quotes are part of the ETag, so the header has to come back exactly as it was sent to
  // count as a match.
  if (r.Header("If-None-Match") == "\"v1\"") return Reply(304, "").With("ETag", "\"v1\"");
  return Reply(200, kTwoValues).With("ETag", "\"v1\"").With("Last-Modified", "Mon, 13 Nov 2023 08:00:00 GMT");
}

// One exchange: what the store holds before it, how the server answers, and what the client must
// report, send and keep. Rows are filled by position, so a new field has to go into every row.
struct AnswerCase {
  const char* name;
  // before the fetch
  bool keptFromThisSource;
  std::string keptEtag, keptLastModified;
  // the server
  std::function<Reply(const Request&)> serve;
  // after it
  bool delivered;  // the two values became active; else the kept value stays
  // Both flags false is the 304 case: the fetch went well, but no new values became active, so
  // Result() is false.
  bool faulted;
  std::string line;     // the end of the one log line, after the source
  int64_t nextFetchIn;  // from now; 0: due at once
  std::string sentIfNoneMatch, sentIfModifiedSince;
  std::string storedEtag;
};

// The first rows cover validators. They are sent back only to the source they came from, and a new
// document without any clears the stored ones. A 304 is accepted only as the answer to a
// conditional request; otherwise there is nothing it could confirm, and the fetch fails.
std::vector<AnswerCase> AnswerCases() {
  // Wraps a fixed reply into a handler. The handler owns the reply and returns a copy for each
  // request, so it can be asked more than once.
  const auto always = [](Reply reply) { return [reply = std::move(reply)](const Request&) { return reply; }; };
  const std::string kept = "; keeping the active values";
  const int64_t second = 1000;
  // Retry-After counts for 429 and 503 here, not for 500. With a Date header the wait is the
  // difference of the server's own two times, 12:00 - 10:00 = 7200 s, although the test's clock
  // already shows 22:13:20. Without one it is measured from that clock: 23:13:20 - 22:13:20 = 3600
  // s. Ten days, 864000 s, are cut to one day, 86400 s. A value of 0 or one that cannot be read
  // holds nothing back.
  return {
      {"a first document and its validators", false, "", "", Versioned, true, false, " and activated them", kInterval,
       "", "", "\"v1\""},
      {"a 304 to the kept ETag", true, "\"v1\"", "Mon, 13 Nov 2023 08:00:00 GMT", Versioned, false, false,
       " is unchanged since the last fetch (HTTP 304); the 1 kept value stays active", kInterval, "\"v1\"",
       "Mon, 13 Nov 2023 08:00:00 GMT", "\"v1\""},
      {"a changed document", true, "\"v0\"", "", Versioned, true, false, " and activated them", kInterval, "\"v0\"", "",
       "\"v1\""},
      {"validators of another source", false, "\"v1\"", "Mon, 13 Nov 2023 08:00:00 GMT", Versioned, true, false,
       " and activated them", kInterval, "", "", "\"v1\""},
      {"a document without validators", true, "\"v0\"", "Mon, 13 Nov 2023 08:00:00 GMT", always(Reply(200, kTwoValues)),
       true, false, " and activated them", kInterval, "\"v0\"", "Mon, 13 Nov 2023 08:00:00 GMT", ""},
      {"a 304 to a plain request", false, "", "", always(Reply(304, "")), false, true,
       " failed (the server answered HTTP 304 to a request that was not conditional)" + kept, 0, "", "", ""},
      {"429 with Retry-After in seconds", false, "", "", always(Reply(429, "").With("Retry-After", "120")), false, true,
       " failed (the server answered HTTP 429)" + kept + "; as the server asks, the next fetch waits 120 s",
       120 * second, "", "", ""},
      {"503 with Retry-After as a date, measured from its Date", false, "", "",
       always(Reply(503, "")
                  .With("Retry-After", "Tue, 14 Nov 2023 12:00:00 GMT")
                  .With("Date", "Tue, 14 Nov 2023 10:00:00 GMT")),
       false, true,
       " failed (the server answered HTTP 503)" + kept + "; as the server asks, the next fetch waits 7200 s",
       7200 * second, "", "", ""},
      {"503 with Retry-After as a date and no Date", false, "", "",
       always(Reply(503, "").With("Retry-After", "Tue, 14 Nov 2023 23:13:20 GMT")), false, true,
       " failed (the server answered HTTP 503)" + kept + "; as the server asks, the next fetch waits 3600 s",
       3600 * second, "", "", ""},
      {"503 asking for ten days", false, "", "", always(Reply(503, "").With("Retry-After", "864000")), false, true,
       " failed (the server answered HTTP 503)" + kept +
           "; as the server asks, the next fetch waits 86400 s (it asked for more than a day)",
       86400 * second, "", "", ""},
      {"503 with a Retry-After that cannot be read", false, "", "", always(Reply(503, "").With("Retry-After", "soon")),
       false, true,
       " failed (the server answered HTTP 503)" + kept +
           "; its Retry-After cannot be read, so the next fetch is not held back",
       0, "", "", ""},
      {"503 without Retry-After", false, "", "", always(Reply(503, "")), false, true,
       " failed (the server answered HTTP 503)" + kept, 0, "", "", ""},
      {"429 with Retry-After 0", false, "", "", always(Reply(429, "").With("Retry-After", "0")), false, true,
       " failed (the server answered HTTP 429)" + kept, 0, "", "", ""},
      {"500 with Retry-After", false, "", "", always(Reply(500, "").With("Retry-After", "120")), false, true,
       " failed (the server answered HTTP 500)" + kept, 0, "", "", ""},
  };
}
}  // namespace

TEST_F(RemoteConfigHttpTest, ConditionalFetchesKeepTheValuesOnA304AndBusyServersPushTheNextFetchOut) {
  for (const AnswerCase& c : AnswerCases()) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server(c.serve);
    // Also removes what an earlier case left, such as a wait a server asked for, which could make
    // this fetch be skipped.
    disk->DeleteAll();
    // The other address is not contacted. It only has to differ from this server's URL, so that
    // the stored validators belong to a different source.
    KeepValues(c.keptFromThisSource ? server.url() : "http://127.0.0.1:1/elsewhere.json");
    if (!c.keptEtag.empty()) disk->SetString(RemoteConfigClient::kEtagKey, c.keptEtag);
    if (!c.keptLastModified.empty()) disk->SetString(RemoteConfigClient::kLastModifiedKey, c.keptLastModified);
    StartRun(server.url());
    log.Clear();
    const auto task = Fetch();

    EXPECT_EQ(task.IsFaulted(), c.faulted);
    // Result() is read for failed fetches as well; it is expected to be false there, as delivered
    // is in those rows.
    EXPECT_EQ(task.Result(), c.delivered);
    EXPECT_EQ(Value("LevelSettings_vibrationOn"), c.delivered ? "false" : "<none>");
    // A new document replaces the kept values as a whole, so A_x is gone once the two values are
    // active.
    EXPECT_EQ(Value("A_x"), c.delivered ? "<none>" : "1");
    // The log line has three beginnings: new values, a failure, and a 304, which is neither.
    const std::string start = c.delivered ? "Remote config fetched 2 values from "
                              : c.faulted ? "Remote config fetch from "
                                          : "Remote config from ";
    EXPECT_EQ(Line(), start + server.url() + c.line);
    if (c.nextFetchIn > 0) {
      EXPECT_EQ(client->NextFetchMs(), nowMs + c.nextFetchIn);
    } else {
      EXPECT_LE(client->NextFetchMs(), nowMs);
    }
    // An ASSERT, because front() below needs a request to be there.
    ASSERT_EQ(server.requests(), 1);
    const Request sent = server.received().front();
    EXPECT_EQ(sent.Header("If-None-Match"), c.sentIfNoneMatch);
    EXPECT_EQ(sent.Header("If-Modified-Since"), c.sentIfModifiedSince);
    // The rows of failed fetches leave storedEtag empty without a claim about the store, so it is
    // compared for the others alone.
    if (!c.faulted) {
      EXPECT_EQ(disk->GetString(RemoteConfigClient::kEtagKey), c.storedEtag);
    }
  }
}

TEST_F(RemoteConfigHttpTest, TheNextRunWaitsOutTheServersRetryAfterAndThenFetches) {
  LoopbackHttpServer server(Reply(503, "").With("Retry-After", "120"));
  StartRun(server.url());
  ASSERT_TRUE(Fetch().IsFaulted());

  server.SetReply(Reply(200, kTwoValues));
  // 119 of the 120 s have passed, so 1 s is left, the number in the skip line. The wait must come
  // from the store, because a new client is asked.
  nowMs += 119 * 1000;
  StartRun(server.url());
  log.Clear();
  const auto skipped = client->FetchAndActivate();
  EXPECT_TRUE(skipped.IsCompleted() && !skipped.Result());
  EXPECT_EQ(Line(), "Remote config fetch skipped: the server asked for no fetch within the next 1 s");

  // Exactly 120 s after the 503 the wait is over and the fetch goes out.
  nowMs += 1000;
  StartRun(server.url());
  EXPECT_TRUE(Fetch().Result());
  // The 503 and the final 200; the skipped fetch did not reach the server.
  EXPECT_EQ(server.requests(), 2);
  EXPECT_EQ(client->NextFetchMs(), nowMs + kInterval) << "a success forgets the asked wait";
}

TEST_F(RemoteConfigHttpTest, A304RestartsTheMinimumIntervalAcrossRuns) {
  LoopbackHttpServer server(Versioned);
  StartRun(server.url());
  ASSERT_TRUE(Fetch().Result());
  // Exactly one interval later the fetch is due again. It carries the ETag "v1" from the first
  // run, so Versioned answers 304.
  nowMs += kInterval;
  StartRun(server.url());
  // Checks for no failure instead of a true result, because a 304 activates nothing and gives
  // false.
  ASSERT_FALSE(Fetch().IsFaulted());
  EXPECT_EQ(log.Count("is unchanged since the last fetch (HTTP 304)"), 1u);

  // 29 minutes (1740 s) after the 304, but 59 after the document itself. The fetch is skipped only
  // because the 304 counts as the last fetch.
  nowMs += kInterval - kMinute;
  StartRun(server.url());
  EXPECT_FALSE(client->FetchAndActivate().Result());
  EXPECT_EQ(log.Count("the last fetch was 1740 s ago"), 1u);
  EXPECT_EQ(server.requests(), 2);
  EXPECT_EQ(Value("LevelSettings_vibrationOn"), "false") << "the values confirmed by the 304 are still active";
}

// ---- identity and encoding ---------------------------------------------------------------------

TEST_F(RemoteConfigHttpTest, EveryRequestCarriesTheInstallsIdentityAndAcceptsGzip) {
  // The body is compressed for every request, so the fetches further down depend on decoding too.
  LoopbackHttpServer server(Reply(200, Gzip(kTwoValues)).With("Content-Encoding", "gzip"));
  StartRun(server.url());
  ASSERT_TRUE(Fetch().Result()) << "a gzip body is decoded";
  EXPECT_EQ(Value("LevelSettings_vibrationOn"), "false");

  // The store began empty, so this id was made and saved during this run.
  const std::string id = disk->GetString(ClientIdentity::kInstanceIdKey);
  ASSERT_TRUE(ClientIdentity::IsInstanceId(id)) << id;
  const Request sent = server.received().front();
  EXPECT_EQ(sent.Header("X-Instance-Id"), id);
  // Derived from the id rather than stored beside it, so the two headers cannot disagree about the
  // install.
  EXPECT_EQ(sent.Header("X-Instance-Percentile"), std::to_string(ClientIdentity::PercentileOf(id)));
  EXPECT_FALSE(sent.Header("X-App-Version").empty());
  EXPECT_EQ(sent.Header("X-App-Version"), client->identity().appVersion);
  EXPECT_EQ(sent.Header("X-Platform"), "linux");
  EXPECT_EQ(sent.Header("User-Agent"), "factory/" + client->identity().appVersion + " (linux)");
  EXPECT_EQ(sent.Header("Accept-Encoding"), "gzip");

  // The next run of this install says the same; another install says something else.
  nowMs += kInterval;
  StartRun(server.url());
  ASSERT_TRUE(Fetch().Result());
  EXPECT_EQ(server.received().back().Header("X-Instance-Id"), id);
  // Emptying the store stands for another install: the id is gone and a new one is made. The last
  // fetch time goes too, so the fetch below is due without moving the clock.
  disk->DeleteAll();
  StartRun(server.url());
  ASSERT_TRUE(Fetch().Result());
  EXPECT_NE(server.received().back().Header("X-Instance-Id"), id);
}

// ---- header values -----------------------------------------------------------------------------

namespace {
constexpr const char* kDate = "Mon, 13 Nov 2023 08:00:00 GMT";

// A request as it arrived, split at CRLF: the request line, the header lines, the blank line that
// ends the head, and anything sent after it.
std::vector<std::string> Lines(const std::string& raw) {
  // "GET / HTTP/1.1", one header and the blank line give three entries, the last one empty, since
  // the loop stops when the final CRLF reaches the end. A CR or LF on its own does not split, so
  // it stays inside its line, where OneCleanRequest finds it as a control character.
  std::vector<std::string> lines;
  for (size_t at = 0; at < raw.size();) {
    // find gives npos when no CRLF is left; min turns that into the end of the text, so an
    // unfinished last line is kept whole.
    const size_t end = std::min(raw.find("\r\n", at), raw.size());
    lines.push_back(raw.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Checks that raw is one request line, header lines without control characters, the blank line
// and nothing more; gives the header names, in lower case.
std::set<std::string> OneCleanRequest(const std::string& raw) {
  const std::vector<std::string> lines = Lines(raw);
  std::set<std::string> names;
  // gtest's ASSERT macros work only in functions that return void, so the check is followed by a
  // return of its own, before front() and back() are used.
  EXPECT_GE(lines.size(), 2u);
  if (lines.size() < 2) return names;
  EXPECT_EQ(lines.front().rfind("GET /", 0), 0u) << lines.front();
  EXPECT_TRUE(lines.back().empty()) << "nothing follows the blank line: " << lines.back();
  // Leaves out the request line and the blank last line, which are checked above.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    EXPECT_FALSE(line.empty()) << "a blank line inside the head, at line " << i;
    // The parameter is unsigned so that bytes above 0x7F, as in UTF-8 text, do not turn negative
    // and count as below 0x20.
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        << "a control character in " << line;
    std::string name = line.substr(0, line.find(':'));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // insert reports false for a name already in the set. Names are lowered first, so the same
    // header in different case counts as sent twice.
    EXPECT_TRUE(names.insert(name).second) << "sent twice: " << name;
  }
  return names;
}
}  // namespace

TEST_F(RemoteConfigHttpTest, AKeptValidatorWithAControlCharacterIsLeftOutOfTheRequestWithOneLogLine) {
  const struct {
    const char* name;
    // Some literals in the rows are split because an escape would swallow the digit after it:
    // "\x01" directly followed by 1 would be read as one longer number. The value with a NUL is
    // given its length, 5, since a plain C string would end at the NUL.
    std::string etag, lastModified;  // as kept in the save
    bool etagSent, lastModifiedSent;
  } rows[] = {
      {"a bare CR", "\"v\r1\"", kDate, false, true},
      {"a bare LF", "\"v\n1\"", kDate, false, true},
      {"CRLF with a header and a second request after it",
       "\"v1\"\r\nX-Injected: yes\r\n\r\nGET /smuggled HTTP/1.1\r\nHost: 127.0.0.1", kDate, false, true},
      {"a NUL",
       std::string("\"v\0"
                   "1\"",
                   5),
       kDate, false, true},
      {"0x01",
       "\"v\x01"
       "1\"",
       kDate, false, true},
      {"a tab", "\"v\t1\"", kDate, false, true},
      {"0x1F",
       "\"v\x1f"
       "1\"",
       kDate, false, true},
      {"DEL",
       "\"v\x7f"
       "1\"",
       kDate, false, true},
      {"a CRLF in the Last-Modified", "\"v1\"", "Mon, 13 Nov 2023\r\nX-Injected: yes", true, false},
      {"both bad", "\"v\r1\"", "Mon\x01", false, false},
      {"a space, a tilde and UTF-8 go out as kept", "W/\"v 1~\xc3\xa9\"", kDate, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LoopbackHttpServer server(Reply(200, kTwoValues));
    disk->DeleteAll();
    // The validators must belong to this server's URL, otherwise they would be left out as those
    // of another source and the test would say nothing about control characters.
    KeepValues(server.url());
    disk->SetString(RemoteConfigClient::kEtagKey, row.etag);
    disk->SetString(RemoteConfigClient::kLastModifiedKey, row.lastModified);
    StartRun(server.url());
    log.Clear();
    // A header that is left out does not stop the fetch: it goes on as a less conditional or a
    // plain request.
    ASSERT_TRUE(Fetch().Result());

    ASSERT_EQ(server.requests(), 1);
    const Request sent = server.received().front();
    // The exact set of names, so an extra header, such as X-Injected from a broken value, fails
    // the comparison as surely as a missing one. It is in lower case to match OneCleanRequest.
    std::set<std::string> expected{
        "host",          "accept",     "user-agent", "accept-encoding", "x-instance-id", "x-instance-percentile",
        "x-app-version", "x-platform", "connection"};
    if (row.etagSent) expected.insert("if-none-match");
    if (row.lastModifiedSent) expected.insert("if-modified-since");
    EXPECT_EQ(OneCleanRequest(sent.raw), expected) << sent.raw;
    // The whole value is left out, not shortened or cleaned up; Header gives an empty text for a
    // header that was not sent.
    EXPECT_EQ(sent.Header("If-None-Match"), row.etagSent ? row.etag : "");
    EXPECT_EQ(sent.Header("If-Modified-Since"), row.lastModifiedSent ? row.lastModified : "");
    EXPECT_EQ(log.Count("Remote config request sent without its If-None-Match header: its value holds a control "
                        "character"),
              row.etagSent ? 0u : 1u);
    EXPECT_EQ(log.Count("Remote config request sent without its If-Modified-Since header: its value holds a control "
                        "character"),
              row.lastModifiedSent ? 0u : 1u);
  }
}

TEST_F(RemoteConfigHttpTest, AValidatorWithAControlCharacterFromTheServerIsNotKept) {
  const struct {
    const char* name;
    int status;                      // 200, or 304 to the kept validators
    std::string etag, lastModified;  // as the server sends them
    const char* refused;             // the header whose value is not kept, or none
    // What the store must hold afterwards. With a 200 a refused validator leaves its entry empty,
    // since the old "v0" or "Sun" described the document just replaced. With a 304 the document is
    // unchanged, so the old ones stay.
    std::string keptEtag, keptLastModified;
  } rows[] = {
      {"a bare CR in the ETag of a document", 200, "\"v1\"\rX-Evil: 1", kDate, "ETag", "", kDate},
      {"DEL in the ETag of a document", 200,
       "\"v\x7f"
       "1\"",
       kDate, "ETag", "", kDate},
      {"a tab in the Last-Modified of a document", 200, "\"v1\"", "Mon,\t13 Nov 2023 08:00:00 GMT", "Last-Modified",
       "\"v1\"", ""},
      {"a bare CR in the ETag of a 304: the kept one stays", 304, "\"v1\"\rX-Evil: 1", "", "ETag", "\"v0\"", "Sun"},
      {"clean validators are kept", 200, "\"v1\"", kDate, nullptr, "\"v1\"", kDate},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reply reply(row.status, row.status == 200 ? kTwoValues : "");
    // An empty text in a row means that the header is not sent at all, as for the Last-Modified of
    // the 304.
    if (!row.etag.empty()) reply.With("ETag", row.etag);
    if (!row.lastModified.empty()) reply.With("Last-Modified", row.lastModified);
    LoopbackHttpServer server(reply);
    disk->DeleteAll();
    KeepValues(server.url());
    disk->SetString(RemoteConfigClient::kEtagKey, "\"v0\"");
    disk->SetString(RemoteConfigClient::kLastModifiedKey, "Sun");
    StartRun(server.url());
    log.Clear();
    // Not a check of Result(), which is false in the 304 row although the fetch went well.
    ASSERT_FALSE(Fetch().IsFaulted());
    EXPECT_EQ(disk->GetString(RemoteConfigClient::kEtagKey), row.keptEtag);
    EXPECT_EQ(disk->GetString(RemoteConfigClient::kLastModifiedKey), row.keptLastModified);
    // Counts the lines for both headers together, so a line about the good header would fail here;
    // the check below ties the one line to the refused header.
    EXPECT_EQ(log.Count("holds a control character; it is not kept"), row.refused ? 1u : 0u);
    if (row.refused) {
      EXPECT_EQ(log.Count(std::string("Remote config answer's ") + row.refused +
                          " holds a control character; it is not kept"),
                1u);
    }

    // What the next run sends back.
    nowMs += kInterval;
    // The clock has moved a full interval, so this run fetches again. It sends what the store
    // kept, which shows that a refused value does not come back through a later request.
    StartRun(server.url());
    ASSERT_FALSE(Fetch().IsFaulted());
    const Request next = server.received().back();
    EXPECT_EQ(next.Header("If-None-Match"), row.keptEtag);
    EXPECT_EQ(next.Header("If-Modified-Since"), row.keptLastModified);
  }
}
