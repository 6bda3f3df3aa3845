// velto-server over HTTP: every endpoint, every error path, the structured error body, the
// request id, the limits, persistence and the log. The same suite runs on each store:
// SQLite by default, PostgreSQL (a scratch server of its own) with VELTO_TEST_STORE=postgresql.

#include "AccountStore.h"
#include "Crypto.h"
#include "Database.h"
#include "support/ScratchPostgres.h"
#include "support/ServerFixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <latch>
#include <thread>

using namespace velto::server;
using namespace velto::server::testing;

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The answer carries the structured error body with this status and code, and its request id
// is the one of the "X-Request-Id" answer header.
void verifyError(const httplib::Result& res, int status, const std::string& code,
                 bool retryable = false)
{
    QVERIFY2(res, "no answer");
    QCOMPARE(res->status, status);
    QVERIFY(res->get_header_value("Content-Type").find("application/json") == 0);
    json body = json::parse(res->body, nullptr, false);
    QVERIFY2(body.is_object() && body.size() == 1 && body["error"].is_object(), res->body.c_str());
    const json& e = body["error"];
    QCOMPARE(e.size(), std::size_t(4));
    QVERIFY(e["code"].is_string());
    QCOMPARE(q(e["code"]), q(code));
    QVERIFY(e["message"].is_string() && !e["message"].get<std::string>().empty());
    QVERIFY(e["retryable"].is_boolean());
    QCOMPARE(e["retryable"].get<bool>(), retryable);
    QVERIFY(e["request_id"].is_string());
    QCOMPARE(q(e["request_id"]), q(res->get_header_value("X-Request-Id")));
}

json rewriteBody(const std::string& text, const std::string& tone = "grammar_fix",
                 const std::string& language = "auto")
{
    return {{"text", text}, {"tone", tone}, {"language", language}};
}

std::int64_t countRows(const std::string& database, const std::string& sql,
                       const std::string& arg = {})
{
    auto db = Database::open(database, {}, 1);
    return db->read([&](Database::Session& session) {
        auto st = session.prepare(sql.c_str());
        if (!arg.empty()) {
            st->bind(1, arg);
        }
        return st->step() ? st->integer(0) : std::int64_t(-1);
    });
}

} // namespace

class ServerHttpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        crypto::initialize();
        if (qgetenv("VELTO_TEST_STORE") == "postgresql") {
            if (!ScratchPostgres::available()) {
                QSKIP(ScratchPostgres::missingReason().c_str());
            }
            postgres_ = std::make_unique<ScratchPostgres>();
            ServerFixture::freshDatabase() = [this] { return postgres_->createDatabase(); };
        }
        qInfo("store: %s", ServerFixture::onPostgres() ? "postgresql" : "sqlite");
    }

    void cleanupTestCase()
    {
        ServerFixture::freshDatabase() = nullptr;
        postgres_.reset();
    }

    // General

    void healthAnswersOk()
    {
        ServerFixture s;
        auto res = s.client().Get("/health");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        json health = json::parse(res->body);
        QCOMPARE(q(health["status"]), QString("ok"));
        QCOMPARE(q(health["database"]), QString("ok"));
        QCOMPARE(q(health["store"]), ServerFixture::onPostgres() ? "postgresql" : "sqlite");
    }

    void unknownPathAnswers404WithStructuredError()
    {
        ServerFixture s;
        verifyError(s.client().Get("/nope"), 404, "not_found");
        verifyError(s.client().Post("/auth/handoff/poll", "{}", "application/json"), 404,
                    "not_found");
    }

    void answersEchoTheRequestId()
    {
        ServerFixture s;
        auto res = s.client().Get("/health", {{"X-Request-Id", "my-request-7"}});
        QCOMPARE(q(res->get_header_value("X-Request-Id")), QString("my-request-7"));
        auto failed = s.client().Get("/config", {{"X-Request-Id", "my-request-8"}});
        verifyError(failed, 401, "unauthorized");
        QCOMPARE(q(json::parse(failed->body)["error"]["request_id"]), QString("my-request-8"));
    }

    void answersWithoutARequestIdGetAFreshUuid()
    {
        ServerFixture s;
        auto a = s.client().Get("/health");
        auto b = s.client().Get("/nope");
        QRegularExpression uuid(
            "^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
        QVERIFY(uuid.match(q(a->get_header_value("X-Request-Id"))).hasMatch());
        QVERIFY(uuid.match(q(b->get_header_value("X-Request-Id"))).hasMatch());
        QVERIFY(a->get_header_value("X-Request-Id") != b->get_header_value("X-Request-Id"));
    }

    // Config

    void configRequiresAValidBearerToken_data()
    {
        QTest::addColumn<QString>("authorization");
        QTest::newRow("none") << QString();
        QTest::newRow("basic") << "Basic dXNlcjpwYXNz";
        QTest::newRow("bearer without token") << "Bearer ";
        QTest::newRow("unknown token") << "Bearer aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    }

    void configRequiresAValidBearerToken()
    {
        QFETCH(QString, authorization);
        ServerFixture s;
        httplib::Headers h;
        if (!authorization.isNull()) {
            h.emplace("Authorization", authorization.toStdString());
        }
        verifyError(s.client().Get("/config", h), 401, "unauthorized");
    }

    void configOffersTheToneCatalogueAndOnlyAutoWithTheLocalEngine()
    {
        ServerFixture s;
        Session session = s.signIn();
        auto res = s.client().Get("/config", ServerFixture::bearer(session.accessToken));
        QCOMPARE(res->status, 200);
        json c = json::parse(res->body);
        QVERIFY(c["tones"].is_array() && c["languages"].is_array() && c["defaults"].is_object());
        std::vector<std::string> tones;
        for (const auto& t : c["tones"]) {
            QVERIFY(t["id"].is_string() && t["title"].is_string());
            tones.push_back(t["id"]);
        }
        QCOMPARE(tones, (std::vector<std::string>{"grammar_fix", "professional", "concise",
                                                  "creative", "casual", "persuasive"}));
        QCOMPARE(c["languages"], json::parse("[{\"id\":\"auto\",\"title\":\"Auto-detect\"}]"));
        QCOMPARE(c["defaults"], json::parse("{\"tone\":\"grammar_fix\",\"language\":\"auto\"}"));
    }

    // Rewrite

    void rewriteAnswersTheWholeCleanedTextAsPlainText()
    {
        ServerFixture s;
        Session session = s.signIn();
        auto res = s.postJson("/rewrite", rewriteBody("this  is a test ."),
                              ServerFixture::bearer(session.accessToken));
        QCOMPARE(res->status, 200);
        QVERIFY(res->get_header_value("Content-Type").find("text/plain") == 0);
        QCOMPARE(q(res->body), QString("This is a test."));
    }

    void rewriteRequiresAValidBearerToken()
    {
        ServerFixture s;
        verifyError(s.postJson("/rewrite", rewriteBody("hi")), 401, "unauthorized");
        verifyError(s.postJson("/rewrite", rewriteBody("hi"), ServerFixture::bearer("nope")), 401,
                    "unauthorized");
        verifyError(s.postJson("/rewrite/stream", rewriteBody("hi")), 401, "unauthorized");
    }

    void rewriteRejectsBadInput_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("not json") << "text=hello"
                                  << "invalid_json";
        QTest::newRow("array") << "[\"hello\"]"
                               << "invalid_json";
        QTest::newRow("truncated") << "{\"text\":\"hel"
                                   << "invalid_json";
        QTest::newRow("text missing") << "{\"tone\":\"concise\"}"
                                      << "invalid_request";
        QTest::newRow("text a number") << "{\"text\":42}"
                                       << "invalid_request";
        QTest::newRow("tone a number") << "{\"text\":\"hi\",\"tone\":1}"
                                       << "invalid_request";
        QTest::newRow("language a list") << "{\"text\":\"hi\",\"language\":[\"auto\"]}"
                                         << "invalid_request";
        QTest::newRow("blank text") << "{\"text\":\" \\n\\t \"}"
                                    << "empty_text";
        QTest::newRow("unknown tone") << "{\"text\":\"hi\",\"tone\":\"pirate\"}"
                                      << "unknown_tone";
        QTest::newRow("language the local engine cannot write")
            << "{\"text\":\"hi\",\"language\":\"french\"}"
            << "unsupported_language";
    }

    void rewriteRejectsBadInput()
    {
        QFETCH(QString, body);
        QFETCH(QString, code);
        ServerFixture s;
        Session session = s.signIn();
        for (const char* path : {"/rewrite", "/rewrite/stream"}) {
            auto res = s.client().Post(path, ServerFixture::bearer(session.accessToken),
                                       body.toStdString(), "application/json");
            verifyError(res, 400, code.toStdString());
        }
    }

    void rewriteRefusesTextOverTheLimit()
    {
        ServerFixture s([](ServerOptions& o) { o.maxTextBytes = 100; });
        Session session = s.signIn();
        auto ok = s.postJson("/rewrite", rewriteBody(std::string(100, 'a')),
                             ServerFixture::bearer(session.accessToken));
        QCOMPARE(ok->status, 200);
        verifyError(s.postJson("/rewrite", rewriteBody(std::string(101, 'a')),
                               ServerFixture::bearer(session.accessToken)),
                    413, "payload_too_large");
        // A body far beyond any text limit is refused before it is parsed.
        verifyError(s.postJson("/rewrite", rewriteBody(std::string(100000, 'a')),
                               ServerFixture::bearer(session.accessToken)),
                    413, "payload_too_large");
    }

    void defaultLimitTakes64KiBOfText()
    {
        ServerFixture s;
        Session session = s.signIn();
        QCOMPARE(s.postJson("/rewrite", rewriteBody(std::string(65536, 'a')),
                            ServerFixture::bearer(session.accessToken))
                     ->status,
                 200);
        verifyError(s.postJson("/rewrite", rewriteBody(std::string(65537, 'a')),
                               ServerFixture::bearer(session.accessToken)),
                    413, "payload_too_large");
    }

    void rewritesAreRateLimitedPerUser()
    {
        ServerFixture s([](ServerOptions& o) { o.rewriteRatePerMinute = 3; });
        Session first = s.signIn(nonce('a'));
        Session second = s.signIn(nonce('b'));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(
                s.postJson("/rewrite", rewriteBody("hi"), ServerFixture::bearer(first.accessToken))
                    ->status,
                200);
        }
        verifyError(
            s.postJson("/rewrite", rewriteBody("hi"), ServerFixture::bearer(first.accessToken)),
            429, "rate_limited", true);
        verifyError(s.postJson("/rewrite/stream", rewriteBody("hi"),
                               ServerFixture::bearer(first.accessToken)),
                    429, "rate_limited", true);
        // Both sessions belong to the same local account, so they share its budget.
        verifyError(
            s.postJson("/rewrite", rewriteBody("hi"), ServerFixture::bearer(second.accessToken)),
            429, "rate_limited", true);
    }

    void expiredAccessTokenIsRefused()
    {
        ServerFixture s([](ServerOptions& o) { o.accessTokenLifetime = 60; });
        Session session = s.signIn();
        QCOMPARE(session.answer["expires_in"].get<int>(), 60);
        s.advance(59);
        QCOMPARE(s.client().Get("/config", ServerFixture::bearer(session.accessToken))->status,
                 200);
        s.advance(1);
        verifyError(s.client().Get("/config", ServerFixture::bearer(session.accessToken)), 401,
                    "unauthorized");
    }

    // Streaming rewrite

    void streamSendsWordPiecesEndingWithDone()
    {
        ServerFixture s;
        Session session = s.signIn();
        std::string text = "hello   world ,i am here .\n\n\n\nnew  paragraph";
        httplib::Headers h = ServerFixture::bearer(session.accessToken);
        // Qt asks for compressed bodies; a compressed stream would be held back until the end.
        h.emplace("Accept-Encoding", "gzip, deflate, br");
        auto res =
            s.client().Post("/rewrite/stream", h, rewriteBody(text).dump(), "application/json");
        QCOMPARE(res->status, 200);
        QCOMPARE(q(res->get_header_value("Content-Type")), QString("text/event-stream"));
        QVERIFY(!res->has_header("Content-Encoding"));
        QCOMPARE(q(res->get_header_value("Transfer-Encoding")), QString("chunked"));
        SseEvents events = parseSse(res->body);
        QVERIFY(events.events.size() > 3);
        QCOMPARE(q(events.events.back().second), QString("[DONE]"));
        auto whole =
            s.postJson("/rewrite", rewriteBody(text), ServerFixture::bearer(session.accessToken));
        QCOMPARE(q(events.text()), q(whole->body));
        QCOMPARE(q(events.text()), QString("Hello world, I am here.\n\nNew paragraph"));
    }

    void streamNeverSendsAPieceThatReadsDone()
    {
        ServerFixture s;
        Session session = s.signIn();
        auto res = s.postJson("/rewrite/stream", rewriteBody("say [DONE] twice [DONE]"),
                              ServerFixture::bearer(session.accessToken));
        SseEvents events = parseSse(res->body);
        for (std::size_t i = 0; i + 1 < events.events.size(); ++i) {
            QVERIFY(events.events[i].second.find("[DONE]") == std::string::npos ||
                    events.events[i].second.size() > 8);
            std::string piece = events.events[i].second;
            piece.erase(0, piece.find_first_not_of(" \n"));
            piece.erase(piece.find_last_not_of(" \n") + 1);
            QVERIFY(piece != "[DONE]");
        }
        QCOMPARE(q(events.text()), QString("Say [DONE] twice [DONE]"));
    }

    // Handoff

    void startAnswersIdLoginUrlLifetimeAndPollInterval()
    {
        ServerFixture s;
        json started = s.start(nonce());
        QVERIFY(started["handoff_id"].is_string());
        QVERIFY(started["login_url"].is_string());
        QVERIFY(started["expires_in_seconds"].is_number_integer());
        QVERIFY(started["poll_interval_ms"].is_number_integer());
        QCOMPARE(started["expires_in_seconds"].get<int>(), 600);
        QCOMPARE(started["poll_interval_ms"].get<int>(), 1000);
        QCOMPARE(q(started["login_url"]),
                 q(s.url() + "/signin?handoff_id=" + started["handoff_id"].get<std::string>()));
        QCOMPARE(q(s.poll(started["handoff_id"], nonce()).dump()),
                 QString("{\"status\":\"pending\"}"));
    }

    void startChecksTheDeviceNonce_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("code");
        QString base =
            "{\"client\":\"macos-velto\",\"client_version\":\"1\",\"provider\":\"email\",";
        QTest::newRow("missing") << base + "\"x\":1}"
                                 << "invalid_request";
        QTest::newRow("a number") << base + "\"device_nonce\":7}"
                                  << "invalid_request";
        QTest::newRow("42 characters") << base + "\"device_nonce\":\"" + QString(42, 'A') + "\"}"
                                       << "invalid_device_nonce";
        QTest::newRow("44 characters") << base + "\"device_nonce\":\"" + QString(44, 'A') + "\"}"
                                       << "invalid_device_nonce";
        QTest::newRow("standard base64") << base + "\"device_nonce\":\"" + QString(42, 'A') + "+\"}"
                                         << "invalid_device_nonce";
        QTest::newRow("padded") << base + "\"device_nonce\":\"" + QString(42, 'A') + "=\"}"
                                << "invalid_device_nonce";
        QTest::newRow("client a number")
            << "{\"client\":1,\"device_nonce\":\"" + QString(43, 'A') + "\"}"
            << "invalid_request";
        QTest::newRow("not json") << "{"
                                  << "invalid_json";
    }

    void startChecksTheDeviceNonce()
    {
        QFETCH(QString, body);
        QFETCH(QString, code);
        ServerFixture s;
        verifyError(s.client().Post("/auth/handoff/start", body.toStdString(), "application/json"),
                    400, code.toStdString());
    }

    void pollIsPendingUntilTheBrowserContinuesThenReady()
    {
        ServerFixture s;
        json started = s.start(nonce());
        std::string id = started["handoff_id"];
        QCOMPARE(q(s.poll(id, nonce())["status"]), QString("pending"));
        auto page = s.client().Get(("/signin?handoff_id=" + id).c_str());
        QCOMPARE(page->status, 200);
        QVERIFY(page->get_header_value("Content-Type").find("text/html") == 0);
        QVERIFY(page->body.find("tester@localhost") != std::string::npos);
        QVERIFY(page->body.find("value=\"continue\"") != std::string::npos);
        QVERIFY(page->body.find("value=\"cancel\"") != std::string::npos);
        QVERIFY(page->body.find(id) != std::string::npos);
        auto done = s.submitForm("handoff_id=" + id + "&action=continue");
        QCOMPARE(done->status, 200);
        QVERIFY(done->body.find("Signed in") != std::string::npos);
        json polled = s.poll(id, nonce());
        QCOMPARE(q(polled["status"]), QString("ready"));
        QVERIFY(polled["exchange_code"].is_string() &&
                !polled["exchange_code"].get<std::string>().empty());
        // Polling again before the exchange gives the same code.
        QCOMPARE(s.poll(id, nonce())["exchange_code"], polled["exchange_code"]);
    }

    void pollWithAnotherNonceIsUnauthorizedAndLeavesTheHandoffAlone()
    {
        ServerFixture s;
        std::string id = s.start(nonce())["handoff_id"];
        QCOMPARE(s.poll(id, nonce('B')),
                 json::parse("{\"status\":\"failed\",\"reason\":\"unauthorized_handoff\"}"));
        s.submitForm("handoff_id=" + id + "&action=continue");
        QCOMPARE(s.poll(id, nonce('B')),
                 json::parse("{\"status\":\"failed\",\"reason\":\"unauthorized_handoff\"}"));
        QCOMPARE(q(s.poll(id, nonce())["status"]), QString("ready"));
    }

    void pollErrors()
    {
        ServerFixture s;
        std::string id = s.start(nonce())["handoff_id"];
        verifyError(
            s.client().Get(("/auth/handoff/poll?handoff_id=nope&device_nonce=" + nonce()).c_str()),
            404, "invalid_or_expired_handoff");
        verifyError(s.client().Get(("/auth/handoff/poll?device_nonce=" + nonce()).c_str()), 400,
                    "invalid_request");
        verifyError(s.client().Get(("/auth/handoff/poll?handoff_id=" + id).c_str()), 400,
                    "invalid_request");
        verifyError(
            s.client().Get(("/auth/handoff/poll?handoff_id=" + id + "&device_nonce=short").c_str()),
            400, "invalid_device_nonce");
    }

    void expiredHandoffPollsAsExpiredAndCannotBeUsed()
    {
        ServerFixture s([](ServerOptions& o) { o.handoffLifetime = 60; });
        std::string id = s.start(nonce())["handoff_id"];
        s.submitForm("handoff_id=" + id + "&action=continue");
        std::string code = s.poll(id, nonce())["exchange_code"];
        s.advance(60);
        QCOMPARE(s.poll(id, nonce()),
                 json::parse("{\"status\":\"failed\",\"reason\":\"expired\"}"));
        verifyError(
            s.postJson("/auth/handoff/exchange",
                       {{"handoff_id", id}, {"device_nonce", nonce()}, {"exchange_code", code}}),
            410, "expired");
        std::string pending = s.start(nonce('C'))["handoff_id"];
        s.advance(60);
        auto page = s.client().Get(("/signin?handoff_id=" + pending).c_str());
        QCOMPARE(page->status, 410);
        QCOMPARE(s.submitForm("handoff_id=" + pending + "&action=continue")->status, 410);
        QCOMPARE(s.poll(pending, nonce('C'))["reason"], json("expired"));
    }

    void exchangeGivesASessionOnceOnly()
    {
        ServerFixture s;
        std::string id = s.start(nonce())["handoff_id"];
        s.submitForm("handoff_id=" + id + "&action=continue");
        std::string code = s.poll(id, nonce())["exchange_code"];
        json body = {{"handoff_id", id}, {"device_nonce", nonce()}, {"exchange_code", code}};
        auto res = s.postJson("/auth/handoff/exchange", body);
        QCOMPARE(res->status, 200);
        json session = json::parse(res->body);
        QVERIFY(session["access_token"].is_string());
        QVERIFY(session["refresh_token"].is_string());
        QCOMPARE(session["access_token"].get<std::string>().size(), std::size_t(43));
        QVERIFY(session["expires_in"].is_number_integer());
        QCOMPARE(session["expires_in"].get<int>(), 3600);
        QVERIFY(session["user"]["id"].is_string());
        QCOMPARE(q(session["user"]["email"]), QString("tester@localhost"));
        verifyError(s.postJson("/auth/handoff/exchange", body), 409, "already_used");
        QCOMPARE(s.poll(id, nonce()),
                 json::parse("{\"status\":\"failed\",\"reason\":\"already_used\"}"));
    }

    void exchangeErrors()
    {
        ServerFixture s;
        std::string id = s.start(nonce())["handoff_id"];
        auto exchange = [&](const std::string& h, const std::string& n, const std::string& c) {
            return s.postJson("/auth/handoff/exchange",
                              {{"handoff_id", h}, {"device_nonce", n}, {"exchange_code", c}});
        };
        verifyError(exchange(id, nonce(), "code"), 409, "handoff_not_ready");
        s.submitForm("handoff_id=" + id + "&action=continue");
        std::string code = s.poll(id, nonce())["exchange_code"];
        verifyError(exchange(id, nonce('B'), code), 403, "unauthorized_handoff");
        verifyError(exchange(id, nonce(), code + "x"), 400, "invalid_exchange_code");
        verifyError(exchange("unknown", nonce(), code), 404, "invalid_or_expired_handoff");
        // A code belongs to its own handoff only.
        std::string other = s.start(nonce('D'))["handoff_id"];
        s.submitForm("handoff_id=" + other + "&action=continue");
        verifyError(exchange(other, nonce('D'), code), 400, "invalid_exchange_code");
        verifyError(s.client().Post("/auth/handoff/exchange", "[]", "application/json"), 400,
                    "invalid_json");
        verifyError(
            s.postJson("/auth/handoff/exchange", {{"handoff_id", id}, {"device_nonce", nonce()}}),
            400, "invalid_request");
        verifyError(
            s.postJson("/auth/handoff/exchange",
                       {{"handoff_id", id}, {"device_nonce", nonce()}, {"exchange_code", 5}}),
            400, "invalid_request");
        // The failed attempts did not spend the code.
        QCOMPARE(exchange(id, nonce(), code)->status, 200);
    }

    void cancelEndsTheHandoff()
    {
        ServerFixture s;
        std::string id = s.start(nonce())["handoff_id"];
        verifyError(
            s.postJson("/auth/handoff/cancel", {{"handoff_id", id}, {"device_nonce", nonce('B')}}),
            403, "unauthorized_handoff");
        verifyError(
            s.postJson("/auth/handoff/cancel", {{"handoff_id", "nope"}, {"device_nonce", nonce()}}),
            404, "invalid_or_expired_handoff");
        verifyError(s.postJson("/auth/handoff/cancel", {{"handoff_id", id}}), 400,
                    "invalid_request");
        auto res =
            s.postJson("/auth/handoff/cancel", {{"handoff_id", id}, {"device_nonce", nonce()}});
        QCOMPARE(res->status, 200);
        QCOMPARE(s.poll(id, nonce()),
                 json::parse("{\"status\":\"failed\",\"reason\":\"cancelled\"}"));
        QCOMPARE(s.client().Get(("/signin?handoff_id=" + id).c_str())->status, 409);
        QCOMPARE(s.submitForm("handoff_id=" + id + "&action=continue")->status, 409);
    }

    void cancelButtonOnThePageDeniesAccess()
    {
        ServerFixture s;
        std::string id = s.start(nonce())["handoff_id"];
        auto res = s.submitForm("handoff_id=" + id + "&action=cancel");
        QCOMPARE(res->status, 200);
        QVERIFY(res->body.find("cancelled") != std::string::npos);
        QCOMPARE(s.poll(id, nonce()),
                 json::parse("{\"status\":\"failed\",\"reason\":\"access_denied\"}"));
    }

    void otherProvidersFailTheHandoffWithAClearReason()
    {
        ServerFixture s;
        json started = s.start(nonce(), "google");
        std::string id = started["handoff_id"];
        QCOMPARE(s.poll(id, nonce()),
                 json::parse("{\"status\":\"failed\",\"reason\":\"unsupported_provider\"}"));
        auto page = s.client().Get(("/signin?handoff_id=" + id).c_str());
        QCOMPARE(page->status, 400);
        QVERIFY(page->body.find("e-mail only") != std::string::npos);
        QVERIFY(page->body.find("google") != std::string::npos);
    }

    void signInPageForAnUnknownHandoffIs404()
    {
        ServerFixture s;
        QCOMPARE(s.client().Get("/signin?handoff_id=nope")->status, 404);
        QCOMPARE(s.client().Get("/signin")->status, 404);
        QCOMPARE(s.submitForm("handoff_id=nope&action=continue")->status, 404);
        std::string id = s.start(nonce())["handoff_id"];
        QCOMPARE(s.submitForm("handoff_id=" + id + "&action=dance")->status, 400);
        QCOMPARE(q(s.poll(id, nonce())["status"]), QString("pending"));
    }

    void handoffCallsAreRateLimitedPerAddress()
    {
        ServerFixture s([](ServerOptions& o) { o.authRatePerMinute = 3; });
        std::string id = s.start(nonce())["handoff_id"];
        s.poll(id, nonce());
        s.poll(id, nonce());
        verifyError(
            s.client().Get(
                ("/auth/handoff/poll?handoff_id=" + id + "&device_nonce=" + nonce()).c_str()),
            429, "rate_limited", true);
        verifyError(s.postJson("/auth/handoff/start", {{"device_nonce", nonce()}}), 429,
                    "rate_limited", true);
        QCOMPARE(s.submitForm("handoff_id=" + id + "&action=continue")->status, 429);
    }

    // Password sign-in

    void passwordModeSignsInWithTheRightPasswordOnly()
    {
        QTemporaryDir dir;
        std::string database = ServerFixture::newDatabase(dir);
        {
            auto db = Database::open(database, {}, 1);
            AccountStore accounts(*db, [] { return ServerFixture::realNow(); });
            accounts.addUser("Ada@example.com", "correct horse");
            // Setting a password again keeps one account, whatever the case of the e-mail.
            accounts.addUser("ada@example.com", "correct horse");
        }
        QCOMPARE(countRows(database, "SELECT count(*) FROM users"), 1);
        ServerFixture s([](ServerOptions& o) { o.signin = "password"; }, nullptr, database);
        std::string id = s.start(nonce())["handoff_id"];
        auto page = s.client().Get(("/signin?handoff_id=" + id).c_str());
        QCOMPARE(page->status, 200);
        QVERIFY(page->body.find("type=\"password\"") != std::string::npos);
        QVERIFY(page->body.find("type=\"email\"") != std::string::npos);
        auto wrong = s.submitForm("handoff_id=" + id +
                                  "&action=continue&email=ada%40example.com&password=wrong+horse");
        QCOMPARE(wrong->status, 401);
        QVERIFY(wrong->body.find("Wrong e-mail or password.") != std::string::npos);
        auto stranger = s.submitForm(
            "handoff_id=" + id + "&action=continue&email=bob%40example.com&password=correct+horse");
        QCOMPARE(stranger->status, 401);
        QCOMPARE(q(s.poll(id, nonce())["status"]), QString("pending"));
        auto right = s.submitForm(
            "handoff_id=" + id + "&action=continue&email=Ada%40Example.com&password=correct+horse");
        QCOMPARE(right->status, 200);
        std::string code = s.poll(id, nonce())["exchange_code"];
        auto res =
            s.postJson("/auth/handoff/exchange",
                       {{"handoff_id", id}, {"device_nonce", nonce()}, {"exchange_code", code}});
        QCOMPARE(q(json::parse(res->body)["user"]["email"]), QString("Ada@example.com"));
    }

    // Supabase-compatible refresh

    void refreshRotatesTheTokensAndRefusesAUsedRefreshToken()
    {
        ServerFixture s;
        Session session = s.signIn();
        httplib::Headers key = {{"apikey", "local-dev-anon-key"}};
        auto res = s.postJson("/auth/v1/token?grant_type=refresh_token",
                              {{"refresh_token", session.refreshToken}}, key);
        QCOMPARE(res->status, 200);
        json fresh = json::parse(res->body);
        QVERIFY(fresh["access_token"].is_string());
        QVERIFY(fresh["refresh_token"].is_string());
        QVERIFY(fresh["expires_in"].is_number_integer());
        QCOMPARE(q(fresh["user"]["email"]), q(session.answer["user"]["email"]));
        QCOMPARE(fresh["user"]["id"], session.answer["user"]["id"]);
        QVERIFY(fresh["refresh_token"] != session.refreshToken);
        QCOMPARE(s.client().Get("/config", ServerFixture::bearer(fresh["access_token"]))->status,
                 200);
        verifyError(s.postJson("/auth/v1/token?grant_type=refresh_token",
                               {{"refresh_token", session.refreshToken}}, key),
                    400, "invalid_grant");
        QCOMPARE(s.postJson("/auth/v1/token?grant_type=refresh_token",
                            {{"refresh_token", fresh["refresh_token"]}}, key)
                     ->status,
                 200);
    }

    void refreshChecksTheApiKeyGrantAndBody()
    {
        ServerFixture s;
        Session session = s.signIn();
        json body = {{"refresh_token", session.refreshToken}};
        const char* path = "/auth/v1/token?grant_type=refresh_token";
        verifyError(s.postJson(path, body), 401, "missing_api_key");
        verifyError(s.postJson(path, body, {{"apikey", "wrong"}}), 401, "invalid_api_key");
        httplib::Headers key = {{"apikey", "local-dev-anon-key"}};
        verifyError(s.postJson("/auth/v1/token?grant_type=password", body, key), 400,
                    "unsupported_grant_type");
        verifyError(s.postJson("/auth/v1/token", body, key), 400, "unsupported_grant_type");
        verifyError(s.client().Post(path, key, "nope", "application/json"), 400, "invalid_json");
        verifyError(s.postJson(path, {{"refresh_token", 12}}, key), 400, "invalid_request");
        verifyError(s.postJson(path, json::object(), key), 400, "invalid_request");
        verifyError(s.postJson(path, {{"refresh_token", "unknown"}}, key), 400, "invalid_grant");
        // None of the failures spent the token.
        QCOMPARE(s.postJson(path, body, key)->status, 200);
    }

    void refreshAcceptsAConfiguredAnonKey()
    {
        ServerFixture s([](ServerOptions& o) { o.anonKey = "k2"; });
        Session session = s.signIn();
        json body = {{"refresh_token", session.refreshToken}};
        verifyError(s.postJson("/auth/v1/token?grant_type=refresh_token", body,
                               {{"apikey", "local-dev-anon-key"}}),
                    401, "invalid_api_key");
        QCOMPARE(
            s.postJson("/auth/v1/token?grant_type=refresh_token", body, {{"apikey", "k2"}})->status,
            200);
    }

    // Storage

    void sessionsSurviveARestartAndOnlyHashesAreStored()
    {
        QTemporaryDir dir;
        std::string db = ServerFixture::newDatabase(dir);
        Session session;
        {
            ServerFixture s({}, nullptr, db);
            session = s.signIn();
        }
        ServerFixture s({}, nullptr, db);
        QCOMPARE(s.client().Get("/config", ServerFixture::bearer(session.accessToken))->status,
                 200);
        QCOMPARE(s.postJson("/auth/v1/token?grant_type=refresh_token",
                            {{"refresh_token", session.refreshToken}},
                            {{"apikey", "local-dev-anon-key"}})
                     ->status,
                 200);
        QCOMPARE(countRows(db, "SELECT count(*) FROM access_tokens WHERE token_hash = $1",
                           session.accessToken),
                 0);
        QCOMPARE(countRows(db, "SELECT count(*) FROM access_tokens WHERE token_hash = $1",
                           crypto::sha256Hex(session.accessToken)),
                 1);
        QCOMPARE(countRows(db, "SELECT count(*) FROM refresh_tokens WHERE token_hash = $1",
                           crypto::sha256Hex(session.refreshToken)),
                 1);
        if (ServerFixture::onPostgres()) {
            return;
        }
        QFile file(dir.path() + "/velto-server.sqlite3");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray header = file.read(20);
        // Bytes 18 and 19 of an SQLite file are 2 in WAL mode.
        QCOMPARE(int(header[18]), 2);
    }

    // Log

    void logHasOneLinePerRequestWithoutSecretsOrText()
    {
        ServerFixture s;
        Session session = s.signIn(nonce('L'));
        std::string secretText = "my secret draft about pelicans";
        s.postJson("/rewrite", rewriteBody(secretText), ServerFixture::bearer(session.accessToken));
        s.postJson("/rewrite/stream", rewriteBody(secretText),
                   ServerFixture::bearer(session.accessToken));
        s.postJson("/auth/v1/token?grant_type=refresh_token",
                   {{"refresh_token", session.refreshToken}}, {{"apikey", "local-dev-anon-key"}});
        // The log line is written after the answer; wait for the last one.
        QTRY_VERIFY(s.logLines().size() >= 7);
        auto lines = s.logLines();
        bool sawRewrite = false;
        for (const auto& line : lines) {
            QVERIFY(line.find(session.accessToken) == std::string::npos);
            QVERIFY(line.find(session.refreshToken) == std::string::npos);
            QVERIFY(line.find("pelicans") == std::string::npos);
            QVERIFY(line.find(nonce('L')) == std::string::npos);
            QVERIFY(line.find("local-dev-anon-key") == std::string::npos);
            QVERIFY(line.find(" rid=") != std::string::npos);
            if (line.find("POST /rewrite 200 ") != std::string::npos) {
                sawRewrite = true;
            }
        }
        QVERIFY(sawRewrite);
    }

    // The program

    // Connections

    void aBurstBeyondThePoolIsServedWithoutLoss()
    {
        // Every client keeps its connection open until all have had an answer: a worker that
        // stayed with its idle keep-alive client would leave the others waiting until they
        // time out.
        ServerFixture s([](ServerOptions& o) { o.threads = 4; });
        constexpr int clients = 48;
        std::latch everyoneAnswered(clients);
        std::vector<std::string> failures(clients);
        std::vector<std::jthread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                httplib::Client client(s.url());
                client.set_keep_alive(true);
                client.set_read_timeout(10);
                auto check = [&](const httplib::Result& res) {
                    if (!res || res->status != 200) {
                        failures[c] = res ? "status " + std::to_string(res->status)
                                          : httplib::to_string(res.error());
                    }
                };
                check(client.Get("/health"));
                everyoneAnswered.arrive_and_wait();
                check(client.Get("/health"));
            });
        }
        threads.clear();
        for (const auto& failure : failures) {
            QVERIFY2(failure.empty(), failure.c_str());
        }
    }

    void aBusyWorkerAsksItsKeepAliveClientToMakeRoom()
    {
        ServerFixture s([](ServerOptions& o) { o.threads = 1; });
        httplib::Client holder(s.url());
        holder.set_keep_alive(true);
        auto first = holder.Get("/health");
        QVERIFY(first && first->status == 200);
        QVERIFY(first->get_header_value("Connection") != "close");

        // The only worker now waits on the holder's connection, so this one has to queue.
        std::atomic<int> waitingStatus{0};
        std::jthread other([&] {
            httplib::Client client(s.url());
            client.set_read_timeout(30);
            auto res = client.Get("/health");
            waitingStatus = res ? res->status : -1;
        });
        QVERIFY(QTest::qWaitFor([&] { return s.waitingConnections() == 1; }, 10000));
        auto second = holder.Get("/health");
        QVERIFY(second && second->status == 200);
        QCOMPARE(q(second->get_header_value("Connection")), QString("close"));
        other.join();
        QCOMPARE(waitingStatus.load(), 200);
    }

    void helpNamesTheOptions()
    {
        QProcess p;
        p.start(VELTO_SERVER_BINARY, {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QString out = p.readAllStandardOutput();
        for (const char* option :
             {"--listen", "--port", "--data", "--engine", "--upstream-url", "--upstream-model",
              "VELTO_UPSTREAM_API_KEY", "--signin", "--access-token-lifetime", "--threads",
              "--listen-backlog", "adduser", "--database", "VELTO_DATABASE_URL",
              "--database-pool"}) {
            QVERIFY2(out.contains(option), option);
        }
    }

    void adduserStoresAnArgon2idHash()
    {
        QTemporaryDir dir;
        std::string db = ServerFixture::newDatabase(dir);
        QProcess p;
        p.start(VELTO_SERVER_BINARY, {"adduser", "ada@example.com", "--database", q(db)});
        p.write("correct horse\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(countRows(db,
                           "SELECT count(*) FROM users WHERE email = $1 AND password_hash LIKE "
                           "'$argon2id$%'",
                           "ada@example.com"),
                 1);
        QCOMPARE(countRows(db, "SELECT count(*) FROM users WHERE password_hash LIKE '%correct%'"),
                 0);
    }

    void refusesUnsafeOrInvalidStarts_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("local sign-in off loopback")
            << QStringList{"--listen", "0.0.0.0:0"} << "loopback";
        QTest::newRow("key on the command line")
            << QStringList{"--upstream-api-key", "sk-1"} << "VELTO_UPSTREAM_API_KEY";
        QTest::newRow("unknown engine") << QStringList{"--engine", "magic"} << "--engine";
        QTest::newRow("openai without a model")
            << QStringList{"--engine", "openai"} << "--upstream-model";
        QTest::newRow("bad port") << QStringList{"--port", "http"} << "--port";
        QTest::newRow("database password on the command line")
            << QStringList{"--database", "postgresql://velto:hunter2@db.example/velto"}
            << "VELTO_DATABASE_URL";
        QTest::newRow("database password as a query item")
            << QStringList{"--database", "postgresql://velto@db.example/velto?password=hunter2"}
            << "VELTO_DATABASE_URL";
        QTest::newRow("unknown database")
            << QStringList{"--database", "mysql://db/velto"} << "sqlite:PATH";
        QTest::newRow("sqlite without a path")
            << QStringList{"--database", "sqlite:"} << "file path";
        QTest::newRow("no backlog") << QStringList{"--listen-backlog", "0"} << "--listen-backlog";
        QTest::newRow("no threads") << QStringList{"--threads", "0"} << "--threads";
    }

    void refusesUnsafeOrInvalidStarts()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QProcess p;
        p.start(VELTO_SERVER_BINARY, args + QStringList{"--data", dir.path()});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QString err = p.readAllStandardError();
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!err.contains("hunter2"));
    }

    void theLogNamesTheDatabaseWithoutItsPassword_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default") << ""
                                 << "sqlite:/d/velto-server.sqlite3";
        QTest::newRow("sqlite") << "sqlite:/srv/v.db"
                                << "sqlite:/srv/v.db";
        QTest::newRow("no password") << "postgresql://velto@db:5432/velto"
                                     << "postgresql://velto@db:5432/velto";
        QTest::newRow("user and password") << "postgresql://velto:s3cret@db/velto"
                                           << "postgresql://velto@db/velto";
        QTest::newRow("password with @") << "postgres://velto:a@b@db/velto?sslmode=require"
                                         << "postgres://velto@db/velto?sslmode=require";
        QTest::newRow("password item") << "postgresql://db/velto?sslmode=require&password=s3cret"
                                       << "postgresql://db/velto?sslmode=require";
        QTest::newRow("only a password item") << "postgresql:///velto?password=s3cret"
                                              << "postgresql:///velto";
    }

    void theLogNamesTheDatabaseWithoutItsPassword()
    {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QCOMPARE(q(Database::describe(location.toStdString(), "/d")), shown);
    }

    void aSecondServerOnATakenPortRefusesToStart()
    {
        ServerFixture running;
        const QString port = QString::fromStdString(running.url()).section(':', -1);
        QTemporaryDir dir;
        QProcess p;
        p.start(VELTO_SERVER_BINARY, {"--port", port, "--data", dir.path()});
        QVERIFY(p.waitForFinished(10000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(QString(p.readAllStandardError()).contains("cannot listen"));
    }

private:
    std::unique_ptr<ScratchPostgres> postgres_;
};

QTEST_GUILESS_MAIN(ServerHttpTest)
#include "ServerHttpTest.moc"
