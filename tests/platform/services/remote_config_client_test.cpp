// The desktop remote-config client against a server on 127.0.0.1 and against files: fetching off
// the main thread, the time-out, the minimum interval across runs, values kept between runs, HTTPS
// with its certificate checks, and bad input that must never change the active values.
#include <thread>

#include "tests/platform/services/remote_config_client_fixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestCertificates.h"

using namespace remoteconfigclienttest;
using testing_support::LoopbackHttpServer;
using testing_support::TestCertificateAuthority;

// The test steps the world itself instead of calling Fetch, so that it can look at the values
// between the call and the first step. The reply may already have arrived by then, yet no value
// may show.
TEST_F(RemoteConfigClientTest, FetchedValuesBecomeActiveOnlyOnceTheFetchHasEnded) {
  LoopbackHttpServer server({200, kTwoValues});
  StartRun(server.url());
  auto task = client->FetchAndActivate();
  EXPECT_TRUE(Keys().empty());
  ASSERT_TRUE(testing_support::StepUntil(
      *world, [&] { return task.IsCompleted(); }, 5s));
  EXPECT_TRUE(task.Result());
  // Keys come back sorted, not in document order: kTwoValues lists vibrationOn first, but 'L'
  // (0x4C) sorts before 'v' (0x76), so LevelOrder leads.
  EXPECT_EQ(Keys("LevelSettings"), (std::vector<std::string>{"LevelSettings_LevelOrder", "LevelSettings_vibrationOn"}));
  // One level of JSON is undone. The document holds this value as a string with escaped quotes,
  // and the client gives back that string's text without parsing the array inside it.
  EXPECT_EQ(Value("LevelSettings_LevelOrder"), R"(["A","B"])");
  EXPECT_EQ(Value("LevelSettings_vibrationOn"), "false");
  EXPECT_EQ(log.Count("fetched 2 values"), 1u);
}

TEST_F(RemoteConfigClientTest, ContinuationsOfTheFetchRunOnTheMainThread) {
  LoopbackHttpServer server({200, kTwoValues});
  StartRun(server.url());
  // A default-constructed id stands for no thread, so it cannot match the test's own thread unless
  // the continuation has run and set it.
  std::thread::id ranOn;
  auto after = client->FetchAndActivate().ContinueWithOnMainThread(
      [&](const PendingTask<bool>&) { ranOn = std::this_thread::get_id(); });
  // Waits for the continuation's task rather than the fetch's: ranOn is set by the continuation,
  // which runs after the fetch has ended.
  ASSERT_TRUE(testing_support::StepUntil(
      *world, [&] { return after.IsCompleted(); }, 5s));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(RemoteConfigClientTest, ALocalFileServesAsTheSource) {
  // A plain path, with no scheme in front, is taken as a file. TempFile also notes the path so
  // that TearDown removes it.
  StartRun(TempFile("file-source.json", kTwoValues));
  EXPECT_TRUE(Fetch().Result());
  EXPECT_EQ(Value("LevelSettings_vibrationOn"), "false");
}

TEST_F(RemoteConfigClientTest, AServerThatNeverAnswersFailsTheFetchAtTheTimeOut) {
  LoopbackHttpServer server(LoopbackHttpServer::Reply::Hang());
  StartRun(server.url());
  const auto start = std::chrono::steady_clock::now();
  // The 10 s limit lies well beyond the client's 3000 ms time-out, so the client ends the wait and
  // not StepUntil. With a limit under 3 s the task would still be open when it is checked.
  const auto task = Fetch(10s);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(task.IsFaulted());
  // The bounds leave 100 ms below the 3000 ms time-out and 1500 ms above it. The upper one leaves
  // room for a slow machine but would still catch a second full wait.
  EXPECT_GE(elapsed, 2900ms);
  EXPECT_LT(elapsed, 4500ms);
  EXPECT_EQ(log.Count("no answer within 3000 ms"), 1u);
  // One request shows that a time-out is not followed by a retry within the same fetch.
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(RemoteConfigClientTest, ActivatedValuesAreSeenByTheNextRunBeforeAnyFetch) {
  LoopbackHttpServer server({200, kTwoValues});
  StartRun(server.url());
  ASSERT_TRUE(Fetch().Result());
  server.SetReply(LoopbackHttpServer::Reply::Hang());
  // 31 minutes is more than the 30-minute interval of kBootSettings, so the second run's fetch
  // goes out instead of being skipped. As the server now hangs, the values read below can come
  // from the store alone.
  nowMs += 31 * kMinute;
  StartRun(server.url());
  client->FetchAndActivate();  // in flight, never answered
  EXPECT_EQ(Value("LevelSettings_LevelOrder"), R"(["A","B"])");
  EXPECT_EQ(Keys("LevelSettings").size(), 2u);
}

TEST_F(RemoteConfigClientTest, ValuesFromAnEarlierRunCountAsKeptUntilAFetchOfThisRunActivatesValues) {
  const std::string file = TempFile("kept-source.json", kTwoValues);
  StartRun(file);
  EXPECT_FALSE(client->KeptFromEarlierRun("LevelSettings_LevelOrder")) << "nothing active yet";
  ASSERT_TRUE(Fetch().Result());
  EXPECT_FALSE(client->KeptFromEarlierRun("LevelSettings_LevelOrder")) << "fetched in this run";
  // Moves past the 30-minute interval. Otherwise the second run's Fetch would be skipped, give
  // false, and stop the test at its ASSERT_TRUE before the last check.
  nowMs += 31 * kMinute;
  StartRun(file);
  // The new run has not fetched yet, so its active values are those the first run left in the
  // store.
  EXPECT_TRUE(client->KeptFromEarlierRun("LevelSettings_LevelOrder"));
  EXPECT_FALSE(client->KeptFromEarlierRun("LevelSettings_unknown")) << "a key with no active value";
  ASSERT_TRUE(Fetch().Result());
  EXPECT_FALSE(client->KeptFromEarlierRun("LevelSettings_LevelOrder"));
}

TEST_F(RemoteConfigClientTest, TheMinimumIntervalHoldsAcrossRuns) {
  LoopbackHttpServer server({200, kTwoValues});
  StartRun(server.url());
  ASSERT_TRUE(Fetch().Result());

  // 29 minutes is 1740 s, one minute short of the 1800 s interval, and the log line below must
  // give both numbers.
  nowMs += 29 * kMinute;
  StartRun(server.url());
  const auto skipped = client->FetchAndActivate();
  // A skipped fetch is complete on return, without a step of the world. It counts as neither a
  // failure nor an activation: Result() is false and the line is a notice of the skip.
  EXPECT_TRUE(skipped.IsCompleted());
  EXPECT_FALSE(skipped.Result());
  EXPECT_EQ(log.Count("Remote config fetch skipped: the last fetch was 1740 s ago, within the minimum interval of "
                      "1800 s (--refetch fetches at once)"),
            1u);

  // 29 + 1 minutes makes exactly 1800 s since the first fetch, and at that point the fetch is due.
  // It also shows that the skipped call did not restart the interval.
  nowMs += 1 * kMinute;
  StartRun(server.url());
  EXPECT_TRUE(Fetch().Result());
  // The first and the third run reached the server; the skipped one sent nothing.
  EXPECT_EQ(server.requests(), 2);
}

TEST_F(RemoteConfigClientTest, ARunAskedToRefetchFetchesOnceInsideTheIntervalAndSaysSo) {
  LoopbackHttpServer server({200, kTwoValues});
  StartRun(server.url());
  ASSERT_TRUE(Fetch().Result());

  nowMs += 5 * kMinute;
  StartRun(server.url());
  // Must come after StartRun, which builds a new client: the request to ignore the interval
  // belongs to the client object, not to the store.
  client->IgnoreIntervalOnce();
  // The changed reply proves that the value comes from the second fetch. With the old reply, the
  // value kept in the store would look the same.
  server.SetReply({200, R"({"LevelSettings_vibrationOn":"true"})"});
  ASSERT_TRUE(Fetch().Result());
  EXPECT_EQ(Value("LevelSettings_vibrationOn"), "true");
  EXPECT_EQ(log.Count("Remote config fetch asked for with --refetch: the last fetch was 300 s ago, within the "
                      "minimum interval of 1800 s, and it is fetched again now"),
            1u);
  // Only the one fetch: the next one in the same run keeps to the interval again.
  EXPECT_FALSE(client->FetchAndActivate().Result());
  // The clock has not moved since the forced fetch, hence 0 s: that fetch counts as the last one
  // and starts the interval anew.
  EXPECT_EQ(log.Count("Remote config fetch skipped: the last fetch was 0 s ago"), 1u);
  EXPECT_EQ(server.requests(), 2);
}

TEST_F(RemoteConfigClientTest, AFailedFetchOrANewSourceDoesNotWaitForTheInterval) {
  // The body is a valid, empty document, so the status 500 is the one reason for the fetch to
  // fail.
  LoopbackHttpServer failing({500, "{}"});
  LoopbackHttpServer other({200, kTwoValues});
  StartRun(failing.url());
  EXPECT_TRUE(Fetch().IsFaulted());
  // One minute is far inside the 30-minute interval, yet the second request goes out, because a
  // failed fetch does not start the interval.
  nowMs += kMinute;
  StartRun(failing.url());
  EXPECT_TRUE(Fetch().IsFaulted());
  EXPECT_EQ(failing.requests(), 2);

  // From here on the clock stands still, so the fetches below are due solely because their source
  // differs from the one before.
  StartRun(other.url());
  ASSERT_TRUE(Fetch().Result());
  StartRun(TempFile("new-source.json", "{}"));
  EXPECT_TRUE(Fetch().Result());  // a new source, fetched within a minute of the last fetch
  // An empty object is a good document with no values. It replaces the two active values instead
  // of being merged with them.
  EXPECT_TRUE(Keys().empty());
}

TEST_F(RemoteConfigClientTest, ASecondCallDuringAFetchSharesIt) {
  LoopbackHttpServer server({200, kTwoValues});
  StartRun(server.url());
  auto first = client->FetchAndActivate();
  // Called before the world has stepped, so the first fetch is still in progress. The second call
  // gets a task of its own outcome to wait on but causes no second request.
  auto second = client->FetchAndActivate();
  ASSERT_TRUE(testing_support::StepUntil(
      *world, [&] { return first.IsCompleted() && second.IsCompleted(); }, 5s));
  EXPECT_TRUE(second.Result());
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(RemoteConfigClientTest, DestroyingTheClientAbandonsAFetchInFlightAtOnce) {
  LoopbackHttpServer server(LoopbackHttpServer::Reply::Hang());
  StartRun(server.url());
  auto task = client->FetchAndActivate();
  // Waits until the server holds the request, so that the client is destroyed in the middle of
  // waiting for an answer and not before the fetch has got going.
  ASSERT_TRUE(testing_support::StepUntil(
      *world, [&] { return server.requests() == 1; }, 2s));
  const auto start = std::chrono::steady_clock::now();
  client.reset();
  // The limit is well below the 3000 ms time-out, so a destructor that waited for the hanging
  // server to time out would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // These steps give work left over for the main thread a chance to run after the client is gone.
  // The task must stay open, so its continuations are not told of an end.
  for (int i = 0; i < 5; ++i) world->Step(1.0 / 60);
  EXPECT_FALSE(task.IsCompleted());
  // This is how the line of a failed fetch begins; giving up a fetch on destruction is not
  // reported as a failure.
  EXPECT_EQ(log.Count("Remote config fetch from"), 0u);
}

TEST_F(RemoteConfigClientTest, StoredValuesThatCannotBeReadAreDroppedWithOneLine) {
  // The text stops after a comma, so it is not valid JSON. It goes straight into the store, before
  // StartRun builds the client that has to cope with it.
  disk->SetString(RemoteConfigClient::kActiveValuesKey, R"({"A_x":"1",)");
  StartRun("");
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(log.Count("Stored remote config values cannot be read"), 1u);
}

TEST_F(RemoteConfigClientTest, DefaultsAreServedForKeysWithoutAnActiveValue) {
  disk->SetString(RemoteConfigClient::kActiveValuesKey, R"({"A_x":"5","B_x":"7"})");
  StartRun("");
  // A_x exists on both sides and its active value 5 wins over the default 1, while A_y falls back
  // to its default 2. Keys() merges both sets in sorted order and lists A_x once.
  client->SetDefaults({{"A_x", "1"}, {"A_y", "2"}, {"C_z", "3"}});
  EXPECT_EQ(Keys("A"), (std::vector<std::string>{"A_x", "A_y"}));
  EXPECT_EQ(Value("A_x"), "5");
  EXPECT_EQ(Value("A_y"), "2");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"A_x", "A_y", "B_x", "C_z"}));
  EXPECT_EQ(Value("Z"), "<none>");
}

TEST_F(RemoteConfigClientTest, WithNoSourceAFetchEndsAtOnceAndActivatesNothing) {
  StartRun("");
  const auto task = client->FetchAndActivate();
  // As with a skipped fetch, the task is complete on return and gives false, so callers need no
  // special path for a build without a source.
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.Result());
}

// ---- bad input ---------------------------------------------------------------------------------

namespace {
// One row of the bad-input table. The name labels a failing row through SCOPED_TRACE; the reason
// is looked for as a part of the log line, so the source's changing port does not matter.
struct BadReply {
  const char* name;
  LoopbackHttpServer::Reply reply;
  const char* reason;  // part of the one log line
};

// Nested(2) gives [[]]. The brackets balance, so depth is the one thing wrong with the text.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each row is meant to meet one particular check. The cut-short body has 11 bytes but announces
// 100. 70000 characters pass the 65536 limit for a value while staying under the 1048576 limit for
// a body; 2 << 20 is 2097152, so that body is refused for its size before its value is judged. The
// bytes FF and FE cannot occur in UTF-8. The hanging row's 300 ms is the time-out the test below
// sets.
std::vector<BadReply> BadReplies() {
  return {
      {"an HTTP error", {500, R"({"A_x":"2"})"}, "the server answered HTTP 500"},
      {"a missing document", {404, ""}, "the server answered HTTP 404"},
      {"a body cut short of its length",
       {200, R"({"A_x":"2"})", 100},
       "the connection ended before the reply was complete"},
      {"a truncated document", {200, R"({"A_x":"2")"}, "not valid JSON"},
      {"an empty body", {200, ""}, "the body is empty"},
      {"an array", {200, R"(["A_x","2"])"}, "not a JSON object"},
      {"a bare string", {200, R"("A_x")"}, "not a JSON object"},
      {"a number value", {200, R"({"A_x":2})"}, "the value of A_x is not a string"},
      {"an object value", {200, R"({"A_x":{"v":"2"}})"}, "the value of A_x is not a string"},
      {"a null value", {200, R"({"A_x":null})"}, "the value of A_x is not a string"},
      {"NaN", {200, R"({"A_x":NaN})"}, "not valid JSON"},
      {"Infinity", {200, R"({"A_x":Infinity})"}, "not valid JSON"},
      {"a duplicate key", {200, R"({"A_x":"2","A_x":"3"})"}, "a member appears twice"},
      {"deep nesting", {200, R"({"A_x":)" + Nested(5000) + "}"}, "nested too deeply"},
      {"invalid UTF-8", {200, "{\"A_x\":\"\xff\xfe\"}"}, "not valid JSON"},
      {"a huge value", {200, R"({"A_x":")" + std::string(70000, 'a') + "\"}"}, "the value of A_x is longer than 65536"},
      {"a huge body", {200, R"({"A_x":")" + std::string(2 << 20, 'a') + "\"}"}, "larger than 1048576 bytes"},
      {"a server that hangs", LoopbackHttpServer::Reply::Hang(), "no answer within 300 ms"},
  };
}
}  // namespace

TEST_F(RemoteConfigClientTest, BadRepliesNeverChangeTheActiveValues) {
  for (const BadReply& bad : BadReplies()) {
    SCOPED_TRACE(bad.name);
    // Puts the store back for every row: one kept value, and no last fetch time that could hold
    // the next fetch back.
    disk->SetString(RemoteConfigClient::kActiveValuesKey, R"({"A_x":"1"})");
    disk->DeleteKey(RemoteConfigClient::kLastFetchTimeKey);
    LoopbackHttpServer server(bad.reply);
    StartRun(server.url(), {300, 0});
    // Cleared after StartRun, so that the count of one line below covers the fetch and nothing
    // written while the run was set up.
    log.Clear();
    const auto task = Fetch();
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_EQ(Keys("A"), std::vector<std::string>{"A_x"});
    EXPECT_EQ(Value("A_x"), "1");
    // The stored text is compared as well as the value in memory, since a bad reply written to the
    // store would surface in the next run.
    EXPECT_EQ(disk->GetString(RemoteConfigClient::kActiveValuesKey), R"({"A_x":"1"})");
    EXPECT_EQ(log.lines().size(), 1u);
    // The message prints the line that was written instead; the empty() test keeps front() from
    // being called on an empty list.
    EXPECT_EQ(log.Count(bad.reason), 1u) << (log.lines().empty() ? "" : log.lines().front());
  }
}

// The rows fail at different stages: opening a file, reading it (a directory), choosing a scheme,
// parsing the URL (99999 is above the highest port, 65535) and connecting to a port where no
// server is expected.
TEST_F(RemoteConfigClientTest, SourcesThatCannotBeReadFailWithOneLine) {
  const struct {
    std::string source, reason;
  } cases[] = {
      {"/nonexistent/remote-config.json", "the file cannot be opened"},
      {std::filesystem::temp_directory_path().string(), "the file cannot be read"},
      {"ftp://127.0.0.1/remote-config.json", "only http:// and https:// URLs and local files"},
      {"https://127.0.0.1:1/remote-config.json", "the server cannot be reached"},
      {"http://127.0.0.1:99999/", "port is not a number"},
      {"http:///remote-config.json", "names no host"},
      {"http://127.0.0.1:1/remote-config.json", "the server cannot be reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    StartRun(c.source, {300, 0});
    log.Clear();
    EXPECT_TRUE(Fetch().IsFaulted());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count(c.reason), 1u) << (log.lines().empty() ? "" : log.lines().front());
  }
}

// ---- HTTPS ---------------------------------------------------------------------------------------

namespace {
// A server certificate as a case wants it: which CA signs it, the names in it, and its dates.
struct TlsCase {
  const char* name;
  bool otherCa;                      // signed by a CA the client does not trust
  std::vector<std::string> names;    // what the certificate names
  std::chrono::seconds from, until;  // validity, relative to now
  bool trustTestCa;                  // the client is given the test CA (else: the system's store)
  // Doubles as the switch between the two outcomes the test checks.
  const char* reason;                // part of the one log line; null: the values are delivered
};
}  // namespace

TEST_F(RemoteConfigClientTest, OverHttpsOnlyACertificateOfATrustedCaForTheHostWithinItsDatesDeliversValues) {
  using std::chrono::hours;
  TestCertificateAuthority ca("Test CA"), other("Other CA");
  const TlsCase cases[] = {
      {"a valid certificate from the trusted CA",
       false,
       {"127.0.0.1", "localhost"},
       hours(-1),
       hours(24),
       true,
       nullptr},
      {"a certificate from another CA",
       true,
       {"127.0.0.1"},
       hours(-1),
       hours(24),
       true,
       "the server's certificate is not trusted (unable to get local issuer certificate)"},
      {"a certificate for another host",
       false,
       {"config.example.com"},
       hours(-1),
       hours(24),
       true,
       "the server's certificate is not trusted (IP address mismatch)"},
      {"an expired certificate",
       false,
       {"127.0.0.1"},
       hours(-48),
       hours(-24),
       true,
       "the server's certificate is not trusted (certificate has expired)"},
      {"a certificate not yet valid",
       false,
       {"127.0.0.1"},
       hours(24),
       hours(48),
       true,
       "the server's certificate is not trusted (certificate is not yet valid)"},
      {"a private CA that the system's store does not hold",
       false,
       {"127.0.0.1"},
       hours(-1),
       hours(24),
       false,
       "the server's certificate is not trusted (unable to get local issuer certificate)"},
  };
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cert = (c.otherCa ? other : ca).Issue(c.names, c.from, c.until);
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply(200, kTwoValues); }, cert);
    disk->SetString(RemoteConfigClient::kActiveValuesKey, R"({"A_x":"1"})");
    disk->DeleteKey(RemoteConfigClient::kLastFetchTimeKey);
    StartRun(server.url(), kBootSettings, c.trustTestCa ? ca.certFile() : "");
    log.Clear();
    const auto task = Fetch();
    // An ASSERT, because the messages and level checks below call front(), which needs a line to
    // be there.
    ASSERT_EQ(log.lines().size(), 1u);
    if (!c.reason) {
      EXPECT_TRUE(task.Result());
      EXPECT_EQ(Value("LevelSettings_vibrationOn"), "false");
      EXPECT_EQ(log.Count("Remote config fetched 2 values from " + server.url()), 1u) << log.lines().front();
      EXPECT_EQ(log.levels().front(), engine::LogLevel::Info);
      continue;
    }
    EXPECT_TRUE(task.IsFaulted());
    // The certificate is checked during the TLS handshake, before the HTTP request is written, so
    // the server counts no request.
    EXPECT_EQ(server.requests(), 0) << "nothing is asked of a server that is not trusted";
    EXPECT_EQ(Keys(), std::vector<std::string>{"A_x"}) << "the kept values stay active";
    EXPECT_EQ(Value("A_x"), "1");
    EXPECT_EQ(
        log.Count("Remote config fetch from " + server.url() + " failed (" + c.reason + "); keeping the active values"),
        1u)
        << log.lines().front();
    EXPECT_EQ(log.levels().front(), engine::LogLevel::Warn) << "a failed fetch leaves the kept values playing";
  }
}

TEST_F(RemoteConfigClientTest, ACaFileThatCannotBeReadFailsTheHttpsFetchWithOneLine) {
  TestCertificateAuthority ca("Test CA");
  LoopbackHttpServer server(
      [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply(200, kTwoValues); },
      ca.Issue({"127.0.0.1"}));
  // The server's certificate is good in both rows, so the CA file alone causes the failure. The
  // second reason stops before the path, since TempFile puts the process id into the name.
  const struct {
    std::string caFile, reason;
  } cases[] = {
      {"/nonexistent/ca.pem", "the CA file /nonexistent/ca.pem cannot be read"},
      {TempFile("not-a-ca.pem", "no certificates here"), "no CA certificates can be loaded from "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caFile);
    StartRun(server.url(), kBootSettings, c.caFile);
    log.Clear();
    EXPECT_TRUE(Fetch().IsFaulted());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count(c.reason), 1u) << log.lines().front();
  }
  // Counts over both rows: without a usable CA file the fetch ends before a request is sent, and
  // it does not fall back to the system's store.
  EXPECT_EQ(server.requests(), 0);
}
