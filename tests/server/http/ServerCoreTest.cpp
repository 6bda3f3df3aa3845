// What every endpoint shares and the program around it: health and config, unknown paths,
// request ids, the request log, connections beyond the worker pool, sessions that outlive a
// restart, and velto-server's command line.

#include "Crypto.h"
#include "support/ServerFixture.h"
#include "support/TestRegistry.h"

#include <QProcess>
#include <QRegularExpression>

#include <latch>
#include <optional>
#include <thread>

using namespace velto::server;
using namespace velto::server::testing;

// velto-server run to its end with `args`, `input` on its standard input.
const auto runServer = [](QProcess& p, const QStringList& args, const QByteArray& input = {}) {
    p.start(VELTO_SERVER_BINARY, args);
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(20000) ? &p : nullptr;
};

class ServerCoreTest : public QObject
{
    Q_OBJECT

private slots:
    void healthAndRequestIds()
    {
        ServerFixture s;
        auto res = s.client().Get("/health", {{"X-Request-Id", "my-request-7"}});
        QCOMPARE(q(res->get_header_value("X-Request-Id")), QString("my-request-7"));
        QCOMPARE(q(res->body),
                 q(json{{"database", "ok"},
                        {"engine", "local"},
                        {"signin", "local"},
                        {"status", "ok"},
                        {"store", ServerFixture::onPostgres() ? "postgresql" : "sqlite"}}
                       .dump()));
        auto failed = s.client().Get("/config", {{"X-Request-Id", "my-request-8"}});
        verifyError(failed, 401, "unauthorized");
        QCOMPARE(q(json::parse(failed->body)["error"]["request_id"]), QString("my-request-8"));
        auto a = s.client().Get("/health", {{"X-Request-Id", "not sane!"}});
        auto b = s.client().Get("/nope");
        verifyError(b, 404, "not_found");
        QRegularExpression uuid(
            "^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
        QVERIFY(uuid.match(q(a->get_header_value("X-Request-Id"))).hasMatch());
        QVERIFY(uuid.match(q(b->get_header_value("X-Request-Id"))).hasMatch());
        QVERIFY(a->get_header_value("X-Request-Id") != b->get_header_value("X-Request-Id"));
    }

    void configOffersTheToneCatalogueAndOnlyAutoWithTheLocalEngine()
    {
        ServerFixture s;
        auto res = s.config(s.signIn().accessToken);
        QCOMPARE(res->status, 200);
        json c = json::parse(res->body);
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

    void logHasOneLinePerRequestWithoutSecretsOrText()
    {
        ServerFixture s;
        Session session = s.signIn(nonce('L'));
        s.rewrite(session, "my secret draft about pelicans");
        s.rewrite(session, "my secret draft about pelicans", "/rewrite/stream");
        s.refresh(session.refreshToken);
        // The log line is written after the answer; wait for the last one.
        QTRY_VERIFY(s.logLines().size() >= 7);
        bool sawRewrite = false;
        for (const auto& line : s.logLines()) {
            for (const std::string& secret :
                 {session.accessToken, session.refreshToken, std::string("pelicans"), nonce('L'),
                  std::string("local-dev-anon-key")}) {
                QVERIFY2(line.find(secret) == std::string::npos, line.c_str());
            }
            QVERIFY(line.find(" rid=") != std::string::npos);
            sawRewrite |= line.find("POST /rewrite 200 ") != std::string::npos;
        }
        QVERIFY(sawRewrite);
    }

    void sessionsSurviveARestartAndOnlyHashesAreStored()
    {
        QTemporaryDir dir;
        std::string db = ServerFixture::newDatabase(dir);
        Session session = ServerFixture({}, nullptr, db).signIn();
        ServerFixture s({}, nullptr, db);
        QCOMPARE(s.config(session.accessToken)->status, 200);
        QCOMPARE(s.refresh(session.refreshToken)->status, 200);
        const char* access = "SELECT count(*) FROM access_tokens WHERE token_hash = $1";
        QCOMPARE(countRows(db, access, session.accessToken), 0);
        QCOMPARE(countRows(db, access, crypto::sha256Hex(session.accessToken)), 1);
        QCOMPARE(countRows(db, "SELECT count(*) FROM refresh_tokens WHERE token_hash = $1",
                           crypto::sha256Hex(session.refreshToken)),
                 1);
        if (ServerFixture::onPostgres()) {
            return;
        }
        QFile file(dir.path() + "/velto-server.sqlite3");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Bytes 18 and 19 of an SQLite file are 2 in WAL mode.
        QCOMPARE(int(file.read(20)[18]), 2);
    }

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

    // The only worker waits on the holder's idle keep-alive connection when another client
    // comes: it gives the idle connection up at once instead of at the end of the keep-alive
    // time-out (5 s), and the holder's next request simply reconnects.
    void anIdleKeepAliveConnectionMakesRoomForAWaitingOne()
    {
        ServerFixture s([](ServerOptions& o) { o.threads = 1; });
        httplib::Client holder(s.url());
        holder.set_keep_alive(true);
        auto first = holder.Get("/health");
        QVERIFY(first && first->status == 200);
        QVERIFY(first->get_header_value("Connection") != "close");

        httplib::Client other(s.url());
        other.set_read_timeout(HttpConnections::keepAliveSeconds - 2);
        auto res = other.Get("/health");
        QVERIFY2(res, httplib::to_string(res.error()).c_str());
        QCOMPARE(res->status, 200);
        auto second = holder.Get("/health");
        QVERIFY(second && second->status == 200);
    }

    void adduserStoresAnArgon2idHash()
    {
        QTemporaryDir dir;
        std::string db = ServerFixture::newDatabase(dir);
        QProcess p;
        QVERIFY(
            runServer(p, {"adduser", "ada@example.com", "--database", q(db)}, "correct horse\n"));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(countRows(db,
                           "SELECT count(*) FROM users WHERE email = $1 AND password_hash LIKE "
                           "'$argon2id$%'",
                           "ada@example.com"),
                 1);
        QCOMPARE(countRows(db, "SELECT count(*) FROM users WHERE password_hash LIKE '%correct%'"),
                 0);
    }

    // $PORT stands for the port of a running server.
    void commandLine_data()
    {
        QTest::addColumn<QString>("line"); // the arguments
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // each part separated by "|"
        row("help names the options", "--help", 0,
            "--listen|--port|--data|--engine|--upstream-url|--upstream-model|"
            "VELTO_UPSTREAM_API_KEY|--signin|--access-token-lifetime|--threads|--listen-backlog|"
            "adduser|--database|VELTO_DATABASE_URL|--database-pool|--refresh-token-lifetime|"
            "--password-checks");
        row("local sign-in off loopback", "--listen 0.0.0.0:0", 2, "loopback");
        row("local sign-in behind a public URL", "--public-url https://velto.example.org", 2,
            "--public-url must be a loopback address");
        row("short refresh-token lifetime", "--refresh-token-lifetime 5", 2,
            "--refresh-token-lifetime");
        row("key on the command line", "--upstream-api-key sk-1", 2, "VELTO_UPSTREAM_API_KEY");
        row("unknown engine", "--engine magic", 2, "--engine");
        row("openai without a model", "--engine openai", 2, "--upstream-model");
        row("bad port", "--port http", 2, "--port");
        row("database password on the command line",
            "--database postgresql://velto:hunter2@db.example/velto", 2, "VELTO_DATABASE_URL");
        row("database password as a query item",
            "--database postgresql://velto@db.example/velto?password=hunter2", 2,
            "VELTO_DATABASE_URL");
        row("unknown database", "--database mysql://db/velto", 2, "sqlite:PATH");
        row("sqlite without a path", "--database sqlite:", 2, "file path");
        row("no backlog", "--listen-backlog 0", 2, "--listen-backlog");
        row("no threads", "--threads 0", 2, "--threads");
        row("a port that is taken", "--port $PORT", 1, "cannot listen");
    }

    void commandLine()
    {
        QFETCH(QString, line);
        QStringList args = line.split(' ');
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        std::optional<ServerFixture> running;
        if (args.contains("$PORT")) {
            running.emplace();
            args.replaceInStrings("$PORT", q(running->url()).section(':', -1));
        }
        QTemporaryDir dir;
        QProcess p;
        QVERIFY(runServer(p, args + QStringList{"--data", dir.path()}));
        QCOMPARE(p.exitCode(), exitCode);
        QString out = p.readAllStandardOutput() + p.readAllStandardError();
        for (const QString& part : output.split('|')) {
            QVERIFY2(out.contains(part), qPrintable(out));
        }
        QVERIFY(!out.contains("hunter2"));
    }

    void theLogNamesTheDatabaseWithoutItsPassword_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        row("default", "", "sqlite:/d/velto-server.sqlite3");
        row("sqlite", "sqlite:/srv/v.db", "sqlite:/srv/v.db");
        row("no password", "postgresql://velto@db:5432/velto", "postgresql://velto@db:5432/velto");
        row("user and password", "postgresql://velto:s3cret@db/velto",
            "postgresql://velto@db/velto");
        row("password with @", "postgres://velto:a@b@db/velto?sslmode=require",
            "postgres://velto@db/velto?sslmode=require");
        row("password item", "postgresql://db/velto?sslmode=require&password=s3cret",
            "postgresql://db/velto?sslmode=require");
        row("only a password item", "postgresql:///velto?password=s3cret", "postgresql:///velto");
    }

    void theLogNamesTheDatabaseWithoutItsPassword()
    {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QCOMPARE(q(Database::describe(location.toStdString(), "/d")), shown);
    }
};

VELTO_REGISTER_TEST(ServerCoreTest);
#include "ServerCoreTest.moc"
