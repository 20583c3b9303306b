// Choosing the case database: the server's address as a URI that libpq
// reads back part for part, the choice kept for the next start behind the
// command line and the environment, the password box (never a password in
// the settings), and the session moved to another database.
#include "commands/DatabaseChoice.h"
#include "commands/AbilityActions.h"
#include "commands/ChoiceFixture.h"
#include "commands/ChooseDatabaseDialog.h"
#include "commands/CommandFixture.h"
#include "commands/PasswordDialog.h"
#include "platform/TextBox.h"
#include "platform/core/AppInfo.h"
#include "records/CaseDatabase.h"
#include "records/DatabaseBackend.h"
#include "records/ServerAddress.h"
#include "session/CaseSession.h"
#include "support/WindowControls.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <map>

namespace
{

struct Awkward {
    const char *name;
    ServerAddress address;
};

class ServerUri : public ::testing::TestWithParam<Awkward>
{
};

TEST_P(ServerUri, ReadsBackThroughLibpqPartForPart)
{
    const ServerAddress &given = GetParam().address;
    QString error;
    const QString uri = given.toUri(&error);
    ASSERT_FALSE(uri.isEmpty()) << error.toStdString();
    EXPECT_TRUE(uri.startsWith(QLatin1String("postgresql://")));
    const std::optional<ServerAddress> back = ServerAddress::fromLocation(uri, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->host, given.host);
    EXPECT_EQ(back->port, given.port);
    EXPECT_EQ(back->database, given.database);
    EXPECT_EQ(back->user, given.user);
    // The options come back as libpq reads them: the same keywords and values.
    const auto asMap = [](const QString &options) {
        std::map<QString, QString> m;
        const auto parsed =
            ServerAddress::fromLocation(QStringLiteral("host=x ") + options, nullptr);
        EXPECT_TRUE(parsed);
        // fromLocation keeps the rest as key=value text; read it again.
        for (const QString &part : parsed->options.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            m[part.section(u'=', 0, 0)] = part.section(u'=', 1);
        return m;
    };
    EXPECT_EQ(asMap(back->options), asMap(given.options)) << uri.toStdString();
    EXPECT_EQ(ServerAddress(*back).toUri(), uri) << "a second round changes the URI";
}

INSTANTIATE_TEST_SUITE_P(
    AwkwardNames, ServerUri,
    ::testing::Values(
        Awkward{"Plain", {"office-server", "5432", "quillmark", "steward", {}}},
        Awkward{"BlanksAtColonSlash",
                {"127.0.0.1", "6543", "case db: 2024/25", "j. o'neil@local:x", {}}},
        Awkward{"QueryCharacters", {"db.example.org", {}, "a?b#c&d=e%f+g", "x&y=z", {}}},
        Awkward{"Unicode", {"srv", {}, "Grievances München", "Émile Ünal", {}}},
        Awkward{"SocketFolder", {"/tmp/pg sockets", "23000", "quillmark", "steward", {}}},
        Awkward{"IPv6", {"::1", "5432", "quillmark", {}, {}}},
        Awkward{"DefaultsOnly", {{}, {}, {}, {}, {}}},
        Awkward{"Options", {"srv", {}, "q", "s", "sslmode=require connect_timeout=7"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ServerUriRefusals, NoPasswordNoDoubledPartNoGarbage)
{
    const struct {
        const char *options;
        const char *port;
        const char *says;
    } cases[] = {
        {"password=secret", "", "never kept"},
        {"sslmode=require password=secret", "", "never kept"},
        {"user=other", "", "own box"},
        {"dbname=other", "", "database in its own box"},
        {"sslmode", "", "not libpq settings"},
        {"nosuchkeyword=1", "", "not libpq settings"},
        {"", "fifty", "not usable"},
        {"", "70000", "not usable"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        ServerAddress a{"srv", QString::fromLatin1(c.port), "q", "s",
                        QString::fromLatin1(c.options)};
        QString error;
        EXPECT_TRUE(a.toUri(&error).isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1String("secret")));
    }
    // A password in a URI given elsewhere is not carried into the boxes.
    const auto parsed =
        ServerAddress::fromLocation(QStringLiteral("postgresql://s:secret@srv/q?sslmode=disable"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toUri(), QStringLiteral("postgresql://s@srv/q?sslmode=disable"));
}

struct Secret {
    const char *name;
    const char *location;
    const char *password;
};

class PasswordInAnAddress : public ::testing::TestWithParam<Secret>
{
  protected:
    ChoiceScope scope;
};

// Whether libpq reads the address or not, its password shows in no
// message, no box of the choice and no setting (nothing listens on port 1).
TEST_P(PasswordInAnAddress, ShowsInNoMessageBoxOrSetting)
{
    const QString location = QString::fromUtf8(GetParam().location);
    const QString password = QString::fromUtf8(GetParam().password);
    QStringList shown;
    CaseDatabase db(location);
    try {
        db.open();
        ADD_FAILURE() << "opened";
    } catch (const DataError &e) {
        shown << e.description();
    }
    shown << db.backend().displayName();
    {
        ChooseDatabaseDialog dialog(location, {});
        for (const QLineEdit *box : dialog.findChildren<QLineEdit *>())
            shown << box->text();
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            shown << label->text();
        QString error;
        const QString chosen = dialog.location(&error);
        EXPECT_TRUE(chosen.startsWith(QLatin1String("postgresql://"))) << error.toStdString();
        shown << chosen << error;
        // Typed into the file box, the address is no file to keep.
        child<QRadioButton>(dialog, "optFile")->setChecked(true);
        child<QLineEdit>(dialog, "txtPath")->setText(location);
        EXPECT_TRUE(dialog.location(&error).isEmpty());
        shown << error;
    }
    DatabaseChoice::store(location);
    EXPECT_TRUE(DatabaseChoice::stored().startsWith(QLatin1String("postgresql://")));
    shown << DatabaseChoice::stored() << settingsText();
    for (const QString &text : std::as_const(shown))
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PasswordInAnAddress,
    ::testing::Values(
        Secret{"PercentSignLibpqRefuses", "postgresql://ann:50%off!@127.0.0.1:1/quillmark",
               "50%off!"},
        Secret{"ReadByLibpq", "postgresql://ann:Plain-Secret-9@127.0.0.1:1/quillmark",
               "Plain-Secret-9"},
        // Up to the last '@' is the password, or libpq refuses the address.
        Secret{"AtSignInside", "postgresql://ann:50%off@home!@127.0.0.1:1/quillmark", "home!"},
        Secret{"SettingLibpqRefuses",
               "postgresql://127.0.0.1:1/quillmark?password=Qu%zz-Secret&sslmode=disable",
               "Qu%zz-Secret"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ServerUriOnTheServer, AnAwkwardRoleAndDatabaseConnectAsTyped)
{
    const PgTestServer *server = PgTestServer::instance();
    if (!server)
        GTEST_SKIP() << PgTestServer::notStartedMessage().toStdString();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString role = QStringLiteral("qm odd@:/%1 'x'").arg(tag);
    const QString database = QStringLiteral("case db?#&=%1").arg(tag);
    QSqlDatabase admin =
        server->admin(QStringLiteral("choice-admin-root"), server->value("PGDATABASE"));
    QSqlQuery q(admin);
    const auto quoted = [](QString s) {
        return u'"' + s.replace(u'"', QLatin1String("\"\"")) + u'"';
    };
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(quoted(role))))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(
        q.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(quoted(database), quoted(role))))
        << q.lastError().text().toStdString();
    QString seen;
    {
        // The socket trusts every test role but the password one.
        const ServerAddress a{server->value("PGHOST"), server->value("PGPORT"), database, role, {}};
        auto db = std::make_shared<CaseDatabase>(a.toUri());
        try {
            db->open();
            QSqlQuery who(db->connection());
            if (who.exec(QStringLiteral("SELECT current_user || '|' || current_database()")) &&
                who.next())
                seen = who.value(0).toString();
        } catch (const DataError &e) {
            seen = e.description();
        }
    }
    EXPECT_TRUE(q.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(quoted(database))))
        << q.lastError().text().toStdString();
    EXPECT_TRUE(q.exec(QStringLiteral("DROP ROLE %1").arg(quoted(role))));
    EXPECT_EQ(seen, role + u'|' + database);
}

struct StartCase {
    const char *name;
    const char *commandLine;
    const char *environment;
    const char *stored;
    const char *expected; // empty: the per-user file
    DatabaseChoice::DecidedBy decidedBy;
};

class StartChoice : public ::testing::TestWithParam<StartCase>
{
  protected:
    ChoiceScope scope;
};

TEST_P(StartChoice, CommandLineThenEnvironmentThenStoredThenDefault)
{
    const StartCase &c = GetParam();
    if (*c.environment)
        qputenv("QUILLMARK_DATABASE", c.environment);
    if (*c.stored)
        DatabaseChoice::store(QString::fromUtf8(c.stored));
    const DatabaseChoice::Start start = DatabaseChoice::atStart(QString::fromUtf8(c.commandLine));
    EXPECT_EQ(start.location,
              *c.expected ? QString::fromUtf8(c.expected) : CaseDatabase::defaultFile());
    EXPECT_EQ(start.decidedBy, c.decidedBy);
}

using By = DatabaseChoice::DecidedBy;
INSTANTIATE_TEST_SUITE_P(Precedence, StartChoice,
                         ::testing::Values(StartCase{"Nothing", "", "", "", "", By::Default},
                                           StartCase{"Stored", "", "", "postgresql://s@srv/q",
                                                     "postgresql://s@srv/q", By::Stored},
                                           StartCase{"EnvironmentWins", "", "/env.db",
                                                     "postgresql://s@srv/q", "/env.db",
                                                     By::Environment},
                                           StartCase{"CommandLineWins", "/cli.db", "/env.db",
                                                     "/stored.db", "/cli.db", By::CommandLine}),
                         [](const auto &info) { return std::string(info.param.name); });

// The session over a file, moved through File > Choose Database; the
// menu's items that follow what the database in use can do, as the
// window's do.
class ChooseDatabase : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        DatabaseChoice::setSessionDecidedBy(By::Default);
        const std::pair<const char *, Ability> items[] = {{"mnuFileBackUpNow", Ability::BackUpNow},
                                                          {"mnuFileRestore", Ability::Restore},
                                                          {"mnuFileExport", Ability::Export},
                                                          {"mnuFileImport", Ability::Import},
                                                          {"mnuEditFind", Ability::Find}};
        for (const auto &[name, ability] : items) {
            auto *item = new QAction(QLatin1String(name), &s.window);
            item->setObjectName(QLatin1String(name));
            AbilityActions::follow(s.session, item, ability);
        }
    }
    void start()
    {
        if (!QFile::exists(db.path()))
            db.open();
        s.open(db.path());
    }
    TextBox *field(int i) { return s.field(i); }
    void choose() { DatabaseChoice::choose(s.session, &s.window); }

    TempCaseDb db;
    ScriptedDialogs dialogs;
    CommandSession s;
    ChoiceScope scope;
};

TEST_F(ChooseDatabase, FileToServerSavesTheEditedRecordFirstAndIsUsedAtTheNextStart)
{
    TempCaseDb shared(CaseBackend::Postgres);
    SKIP_WITHOUT_BACKEND(shared);
    shared.insert(QStringLiteral("Employee"),
                  {{QStringLiteral("Name"), QStringLiteral("On the server")}});
    db.insert(QStringLiteral("Employee"), {{QStringLiteral("Name"), QStringLiteral("On file")}});
    start();
    field(CaseFields::Name)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field(CaseFields::Name)->editor(), Qt::Key_End);
    QTest::keyClicks(field(CaseFields::Name)->editor(), QStringLiteral(" edited"));

    // The steward types the server's parts; the schema comes in the options.
    std::optional<ServerAddress> parts = ServerAddress::fromLocation(shared.path());
    ASSERT_TRUE(parts);
    dialogs.queueDialog(chooseServer(*parts));
    choose();

    EXPECT_EQ(db.count(QStringLiteral("Employee"), QStringLiteral("Name = 'On file edited'")), 1)
        << "the edited record was not saved before the switch";
    ASSERT_TRUE(s.session.database()->backend().filePath().isEmpty());
    EXPECT_EQ(s.session.database()->path(), parts->toUri());
    EXPECT_EQ(field(CaseFields::Name)->text(), QStringLiteral("On the server"));
    // Back Up Now and Restore copy a server's tables to and from case files,
    // Export reads them as well as a file's, Import writes them, and Find
    // searches them.
    for (const char *item : {"mnuFileBackUpNow", "mnuFileRestore"})
        EXPECT_TRUE(windowAction(s.window, item)->isEnabled()) << item;
    EXPECT_TRUE(windowAction(s.window, "mnuFileExport")->isEnabled());
    EXPECT_TRUE(windowAction(s.window, "mnuFileImport")->isEnabled());
    EXPECT_TRUE(windowAction(s.window, "mnuEditFind")->isEnabled());
    const DatabaseChoice::Start next = DatabaseChoice::atStart(QString());
    EXPECT_EQ(next.location, parts->toUri());
    EXPECT_EQ(next.decidedBy, By::Stored);

    // And back to the file: its commands return.
    dialogs.queueDialog([this](QDialog &dialog) {
        child<QRadioButton>(dialog, "optFile")->click();
        child<QLineEdit>(dialog, "txtPath")->setText(db.path());
        dialog.accept();
        return dialog.result();
    });
    choose();
    EXPECT_EQ(s.session.database()->filePath(), db.path());
    EXPECT_TRUE(windowAction(s.window, "mnuFileBackUpNow")->isEnabled());
    EXPECT_EQ(field(CaseFields::Name)->text(), QStringLiteral("On file edited"));
}

TEST_F(ChooseDatabase, AFailingChoiceKeepsTheOldDatabaseAndSaysWhy)
{
    db.insert(QStringLiteral("Employee"), {{QStringLiteral("Name"), QStringLiteral("Still here")}});
    start();
    DatabaseChoice::store(db.path());
    const std::shared_ptr<CaseDatabase> before = s.session.database();
    // Nothing listens on port 1 here.
    dialogs.queueDialog(chooseServer({"127.0.0.1", "1", "quillmark", "steward", {}}));
    choose();
    EXPECT_EQ(s.session.database(), before);
    EXPECT_TRUE(s.session.database()->isOpen());
    EXPECT_EQ(field(CaseFields::Name)->text(), QStringLiteral("Still here"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().at(0).prompt.contains(QLatin1String("was not changed")))
        << dialogs.messages().at(0).prompt.toStdString();
    EXPECT_TRUE(dialogs.messages().at(0).prompt.contains(QLatin1String("cannot be reached")));
    EXPECT_EQ(DatabaseChoice::stored(), db.path());
    EXPECT_TRUE(windowAction(s.window, "mnuFileBackUpNow")->isEnabled());
}

TEST_F(ChooseDatabase, WhenTheEnvironmentDecidesTheChoiceIsKeptForLaterOnly)
{
    start();
    DatabaseChoice::setSessionDecidedBy(By::Environment);
    const std::shared_ptr<CaseDatabase> before = s.session.database();
    QString notice;
    dialogs.queueDialog([&notice](QDialog &dialog) {
        notice = child<QLabel>(dialog, "lblNotice")->text();
        child<QRadioButton>(dialog, "optFile")->click();
        child<QLineEdit>(dialog, "txtPath")->setText(QStringLiteral("/later/Quillmark.db"));
        dialog.accept();
        return dialog.result();
    });
    choose();
    EXPECT_TRUE(notice.startsWith(QLatin1String("QUILLMARK_DATABASE names the database for this "
                                                "session")))
        << notice.toStdString();
    EXPECT_EQ(s.session.database(), before);
    EXPECT_EQ(DatabaseChoice::stored(), QStringLiteral("/later/Quillmark.db"));
}
TEST_F(PasswordServer, AskedUntilTakenThenNeverWrittenDown)
{
    QStringList reasons;
    dialogs.queueDialog(typePassword(QStringLiteral("not the password"), &reasons));
    dialogs.queueDialog(typePassword(password, &reasons));
    auto db = DatabaseChoice::caseDatabase(location);
    ASSERT_NO_THROW(db->open());
    ASSERT_EQ(reasons.size(), 2);
    EXPECT_TRUE(reasons.at(0).isEmpty()) << "the first box only asks";
    EXPECT_TRUE(reasons.at(1).contains(QLatin1String("password authentication failed")))
        << reasons.at(1).toStdString();
    EXPECT_FALSE(reasons.at(1).contains(QLatin1String("not the password")));

    // Kept for the session: another database on the same server asks no more.
    auto again = DatabaseChoice::caseDatabase(location);
    ASSERT_NO_THROW(again->open());
    EXPECT_EQ(dialogs.dialogsShown().size(), 2);

    DatabaseChoice::store(location);
    const QString stored = settingsText();
    EXPECT_TRUE(stored.contains(role)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(password)) << "the password is in the settings file";
    EXPECT_FALSE(location.contains(password));
}

TEST_F(PasswordServer, CancelSaysWhyAndTheServerTakingNoneNeverAsks)
{
    // Cancelled: the refusal is the server's, as without the box.
    auto db = std::make_shared<CaseDatabase>(location);
    db->setPasswordPrompt([](const QString &, bool, QString &) { return false; });
    try {
        db->open();
        FAIL() << "opened without a password";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.description().contains(QLatin1String("wants a password")))
            << e.description().toStdString();
    }
    // A role the socket trusts is never asked.
    TempCaseDb trusted(CaseBackend::Postgres);
    auto open = DatabaseChoice::caseDatabase(trusted.path());
    EXPECT_NO_THROW(open->open());
    EXPECT_TRUE(dialogs.dialogsShown().isEmpty());
}

TEST_F(PasswordServer, AskedAgainWhenALostConnectionNeedsANewOne)
{
    // A role of this test's own, reached over TCP where every role gives its
    // password: changing it and ending its sessions cannot disturb the
    // tests that use the shared password role beside this one.
    const QString own =
        QStringLiteral("qm_pw_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString first = QStringLiteral("first-") + password;
    const QString changed = QStringLiteral("changed-") + password;
    const QString schema = made.path().section(QStringLiteral("search_path%3D"), 1);
    QSqlQuery q(admin());
    const QString database = server->value("QUILLMARK_PG_STEWARD_DATABASE");
    for (const QString &sql :
         {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(own, first),
          QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(database, own),
          QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, own),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
              .arg(schema, own)})
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    const QString ownLocation =
        ServerAddress{server->value("QUILLMARK_PG_TCP_HOST"), server->value("PGPORT"), database,
                      own, QStringLiteral("options='-c search_path=%1'").arg(schema)}
            .toUri();

    QStringList reasons;
    dialogs.queueDialog(typePassword(first, &reasons));
    auto db = DatabaseChoice::caseDatabase(ownLocation);
    ASSERT_NO_THROW(db->open());
    // The administrator changes the password and ends the session; the next
    // command connects again at once and asks for the new password.
    ASSERT_TRUE(q.exec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(own, changed)));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE usename = '%1'")
                           .arg(own)));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'")
                          .arg(own)) &&
               q.next() && q.value(0).toInt() == 0;
    }));
    q.finish();
    const auto run = [&db] {
        QSqlQuery one = db->prepared(QStringLiteral("SELECT count(*) FROM \"Employee\""));
        db->exec(one);
    };
    dialogs.queueDialog(typePassword(changed, &reasons));
    EXPECT_NO_THROW(run());
    ASSERT_EQ(reasons.size(), 2);
    EXPECT_TRUE(reasons.at(1).contains(QLatin1String("password authentication failed")))
        << reasons.at(1).toStdString();
    db.reset();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE usename = '%1'")
                           .arg(own)));
    EXPECT_TRUE(q.exec(QStringLiteral("DROP OWNED BY %1").arg(own)) &&
                q.exec(QStringLiteral("DROP ROLE %1").arg(own)))
        << q.lastError().text().toStdString();
}

} // namespace
