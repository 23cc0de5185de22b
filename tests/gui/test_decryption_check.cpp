// A user's slip before a decryption: a password that does not fit, a plain file in a decryption,
// the prefilled password. Nothing is changed unless the user says so.
#include "support/Samples.h"
#include "support/WindowFixture.h"

#include "core/cipher/Key.h"
#include "gui/ProgressWindow.h"
#include "gui/RunThrottle.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>

using namespace morvel;
using namespace morvel::test;

namespace {

// Starts with the %PDF- signature, so a file named .pdf holding this is accepted as PDF once the
// right password is applied.
std::string pdfHead()
{
    return "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n"
           "<< /Type /Pages /Kids [] /Count 0 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

// Encrypted files are made here directly with a password of the test's choice, without a run, so
// the window meets files whose password it has not been given. What is then typed decides whether
// they fit.
class DecryptionCheck : public WindowTest {
protected:
    // `name`.zak holding `plain` encrypted with `password` (as bytes).
    void encryptedFile(const std::string& name, const std::string& plain, const std::string& password)
    {
        writeFile(work / (name + ".zak"), xored(plain, password));
    }
    // Compares only the file names and checks that no closing message came. A test that cares
    // about content has to read the files itself.
    void expectUntouched(const std::vector<std::string>& files)
    {
        EXPECT_EQ(listDir(work.path()), files);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    }
};

} // namespace

TEST_F(DecryptionCheck, AWrongPasswordAsksAndNothingChangesNothing)
{
    encryptedFile("list.txt", kLetter, "Pies");
    encryptedFile("raport.pdf", pdfHead(), "Pies");
    createWindow();
    click(BitDodaj());
    ASSERT_TRUE(bitRozszyfruj()->isEnabled());
    typePassword(QStringLiteral("PIES")); // Caps Lock
    // Clearing the selection lets the test see later that a declined run did not select a row on
    // its own.
    ListBox()->setCurrentIndex({});
    // No answer is queued in dialogs.choices, so the question is answered with its safe button.
    click(bitRozszyfruj()); // the default answer: Nic

    ASSERT_EQ(dialogs.questions.size(), 1);
    // The expected kind comes from the name under .zak: list.txt.zak should hold text,
    // raport.pdf.zak a PDF. The files appear under their names on disk, not in the field's upper
    // case.
    EXPECT_EQ(dialogs.questions[0], QStringLiteral("Hasło prawdopodobnie nie pasuje do 2 plików:\r\n"
                                                   "list.txt.zak – po rozszyfrowaniu nie wygląda na tekst\r\n"
                                                   "raport.pdf.zak – po rozszyfrowaniu nie wygląda na PDF\r\n"
                                                   "\r\nZłe hasło da nieczytelne pliki, a pliki .zak zostaną "
                                                   "usunięte.\r\nRozszyfrować mimo to?"));
    // No file fits: there is nothing to decrypt "only".
    ASSERT_EQ(dialogs.choiceButtons.size(), 1u);
    EXPECT_EQ(dialogs.choiceButtons[0], (QStringList{QStringLiteral("Rozszyfruj &wszystkie"), QStringLiteral("&Nic")}));
    // The safe answer is given as an index into the buttons: 1 is "Nic" here, where there are only
    // two.
    EXPECT_EQ(dialogs.choiceSafe[0], 1);
    expectUntouched({"list.txt.zak", "raport.pdf.zak"});
    // The listing proves only that the name is still there; this proves that the bytes are.
    EXPECT_EQ(readFile(work / "list.txt.zak"), xored(kLetter, "Pies"));
    // As if the button had not been pressed: the password to correct, the buttons, the field.
    EXPECT_EQ(Edit1()->text(), QStringLiteral("PIES"));
    EXPECT_TRUE(bitRozszyfruj()->isEnabled());
    EXPECT_FALSE(bitSzyfruj()->isEnabled());
    EXPECT_EQ(fieldCount(), 2);
    EXPECT_FALSE(ListBox()->currentIndex().isValid());
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // Corrected, it decrypts without a question.
    typePassword(QStringLiteral("Pies"));
    click(bitRozszyfruj());
    // Still the one question from the first attempt: when every file fits, the run starts without
    // asking.
    EXPECT_EQ(dialogs.questions.size(), 1);
    // The results are named after the upper-case entries with .zak taken off, LIST.TXT.ZAK giving
    // LIST.TXT.
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"LIST.TXT", "RAPORT.PDF"}));
    EXPECT_EQ(readFile(work / "LIST.TXT"), kLetter);
}

TEST_F(DecryptionCheck, YesDecryptsAsBefore)
{
    encryptedFile("list.txt", kLetter, "Pies");
    createWindow();
    click(BitDodaj());
    // The prefilled password, untouched.
    dialogs.choices = {0};
    // The queued 0 picks the first button, which decrypts everything although "uzo" does not fit.
    click(bitRozszyfruj());
    ASSERT_EQ(dialogs.questions.size(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Zakończono rozkodowywanie  1")));
    EXPECT_EQ(listDir(work.path()), std::vector<std::string>{"LIST.TXT"});
    // The result is the letter with two different passwords applied, and list.txt.zak is gone,
    // which is what the question warns about.
    EXPECT_EQ(readFile(work / "LIST.TXT"), xored(xored(kLetter, "Pies"), "uzo"));
}

TEST_F(DecryptionCheck, ManyMisfitsAreCounted)
{
    // Eight files, one more than a handful: the question names five, a to e, and counts the other
    // 8 - 5 = 3.
    for (char c = 'a'; c <= 'h'; ++c)
        encryptedFile(std::string(1, c) + ".txt", kLetter, "Pies");
    createWindow();
    click(BitDodaj());
    // The password field is left at "uzo" while the files were made with "Pies", so all eight
    // misfit.
    click(bitRozszyfruj());
    ASSERT_EQ(dialogs.questions.size(), 1);
    const QString& q = dialogs.questions[0];
    EXPECT_TRUE(q.startsWith(QStringLiteral("Hasło prawdopodobnie nie pasuje do 8 plików:\r\na.txt.zak – ")));
    EXPECT_TRUE(q.contains(QStringLiteral("e.txt.zak – po rozszyfrowaniu nie wygląda na tekst\r\ni 3 innych\r\n")))
        << q.toStdString();
    // The sixth file is the first that is only counted, so its name must not appear.
    EXPECT_FALSE(q.contains(QStringLiteral("f.txt.zak")));
    EXPECT_EQ(listDir(work.path()).size(), 8u);
}

TEST_F(DecryptionCheck, AWithdrawnFirstEntryLeavesAPlainFileThatIsRefused)
{
    encryptedFile("a.txt", kLetter, "uzo");
    writeFile(work / "bbb.txt", "plain text, never encrypted");
    createWindow();
    click(BitDodaj());
    // A.TXT.ZAK comes first and makes the window offer decryption, although the second entry is a
    // plain file.
    ASSERT_EQ(fieldTexts(), (QStringList{QStringLiteral("A.TXT.ZAK"), QStringLiteral("BBB.TXT")}));
    selectFieldRow(0);
    click(BitWycofaj());
    // This is the state the test needs: the decrypt button is still on while the only entry left
    // is a plain file.
    ASSERT_TRUE(bitRozszyfruj()->isEnabled()) << "withdraw keeps the buttons";
    click(bitRozszyfruj());

    // The refusal rests on the name alone and comes before the password check, so there is an
    // error but no question.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("Nie można rozszyfrować „%1”: to nie jest plik zaszyfrowany "
                                                "(nazwa nie kończy się na .zak).\r\nNic nie zostało zmienione.")
                                     .arg(QStringLiteral("bbb.txt")));
    EXPECT_TRUE(dialogs.questions.isEmpty());
    expectUntouched({"a.txt.zak", "bbb.txt"});
    EXPECT_EQ(readFile(work / "bbb.txt"), "plain text, never encrypted");
    EXPECT_TRUE(bitRozszyfruj()->isEnabled());
    // The refused entry stays in the field, so the user can still withdraw it or clear the list.
    EXPECT_EQ(fieldCount(), 1);
}

TEST_F(DecryptionCheck, ThePrefilledPasswordIsReplacedByTyping)
{
    writeFile(work / "f.txt", kLetter);
    createWindow();
    // Focus and selection follow the active window, so the checks below mean nothing until the
    // form is active.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(Edit1()->selectedText(), QStringLiteral("uzo")) << "at start";
    click(BitDodaj());
    typePassword(QStringLiteral("Pies"));
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The run puts the default password back, and it has to come back selected, or the next typing
    // would be added to it.
    ASSERT_EQ(Edit1()->text(), QStringLiteral("uzo"));
    EXPECT_EQ(Edit1()->selectedText(), QStringLiteral("uzo")) << "after a run";

    // A mouse click into the untouched default selects it all; typing replaces it.
    bitRozszyfruj()->setFocus();
    // The click lands near the left edge. On its own a line edit would place the caret there and
    // select nothing, so the full selection is the window's doing.
    QTest::mouseClick(Edit1(), Qt::LeftButton, Qt::NoModifier, QPoint(4, Edit1()->height() / 2));
    // Queued events are handled first, so that focus and selection are read in their final state.
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), Edit1());
    EXPECT_EQ(Edit1()->selectedText(), QStringLiteral("uzo"));
    // Typing into the selection replaces it; without the selection the letters would be mixed into
    // "uzo".
    QTest::keyClicks(Edit1(), QStringLiteral("Pies"));
    EXPECT_EQ(Edit1()->text(), QStringLiteral("Pies"));

    // Once edited, a click only places the caret.
    bitRozszyfruj()->setFocus();
    // Focus was moved away first, so this click enters the field just as the earlier one did; the
    // only difference is that the text is no longer the default.
    QTest::mouseClick(Edit1(), Qt::LeftButton, Qt::NoModifier, QPoint(4, Edit1()->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Edit1());
    EXPECT_TRUE(Edit1()->selectedText().isEmpty());

    // The earlier run turned f.txt into F.TXT.zak. This adds it back, and the password typed by
    // hand above decrypts it to F.TXT.
    click(BitDodaj());
    click(bitRozszyfruj());
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(readFile(work / "F.TXT"), kLetter);
    EXPECT_EQ(Edit1()->accessibleDescription(), QStringLiteral("Liczą się tylko pierwsze cztery znaki hasła"));
}

// Some entries fit the password and some do not: the user decrypts all, only those that fit, or
// nothing; only what the answer names changes.
TEST_F(DecryptionCheck, AMixedFieldIsDecryptedAsTheAnswerSays)
{
    // The b and d files are made with this other password, so "Pies" fits a and c and misfits two
    // of the four.
    const std::string other = xored(kLetter, "Kot!");
    const QString dir = QString::fromStdString(work.path());
    // One row per answer. Empty choices leave the safe button to answer, and an empty message
    // means that no closing message is expected at all.
    struct Case {
        const char* what;
        std::deque<int> choices;
        std::vector<std::string> files;
        QStringList field;
        QString message;
    };
    // The files are listed in byte order, capitals first, so decrypted names come before the .zak
    // files that were left.
    const Case cases[] = {
        {"nothing, the default",
         {},
         {"a.txt.zak", "b.txt.zak", "c.txt.zak", "d.txt.zak"},
         {QStringLiteral("A.TXT.ZAK"), QStringLiteral("B.TXT.ZAK"), QStringLiteral("C.TXT.ZAK"),
          QStringLiteral("D.TXT.ZAK")},
         {}},
        {"only those that fit",
         {1},
         {"A.TXT", "C.TXT", "b.txt.zak", "d.txt.zak"},
         {QStringLiteral("B.TXT.ZAK"), QStringLiteral("D.TXT.ZAK")},
         QStringLiteral("Zakończono rozkodowywanie  2   plików w katalogu: \r\n\r\n") + dir +
             QStringLiteral("\r\n\r\nPliki, do których hasło prawdopodobnie nie pasuje (2), zostały bez zmian i "
                            "pozostają w polu szyfrowania.")},
        {"all",
         {0},
         {"A.TXT", "B.TXT", "C.TXT", "D.TXT"},
         {},
         QStringLiteral("Zakończono rozkodowywanie  4   plików w katalogu: \r\n\r\n") + dir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass starts from an empty folder, since the pass before may have renamed some or
        // all of the files. The names are taken in advance, so removing files does not disturb the
        // loop.
        for (const std::string& name : listDir(work.path()))
            std::filesystem::remove(work / name);
        encryptedFile("a.txt", kLetter, "Pies");
        writeFile(work / "b.txt.zak", other);
        encryptedFile("c.txt", kLetter, "Pies");
        writeFile(work / "d.txt.zak", other);
        // The recorded dialogs pile up across windows; they are cleared so that the counts and the
        // index 0 below refer to this pass.
        dialogs.questions.clear();
        dialogs.messages.clear();
        dialogs.choiceButtons.clear();
        dialogs.choices = c.choices;
        // The previous pass's window goes before a new one is made, so the field and the password
        // start fresh.
        delete form.data();
        createWindow();
        click(BitDodaj());
        typePassword(QStringLiteral("Pies"));
        click(bitRozszyfruj());

        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_TRUE(dialogs.questions[0].startsWith(
            QStringLiteral("Hasło prawdopodobnie nie pasuje do 2 plików:\r\nb.txt.zak – po rozszyfrowaniu nie "
                           "wygląda na tekst\r\nd.txt.zak – ")));
        EXPECT_TRUE(dialogs.questions[0].endsWith(
            QStringLiteral("Rozszyfrować wszystkie pliki, tylko te, do których hasło pasuje (pozostałe zostaną w "
                           "polu szyfrowania bez zmian), czy nic?")));
        ASSERT_EQ(dialogs.choiceButtons.size(), 1u);
        // With some files fitting there are three buttons, so 1 now means "only those that fit",
        // while in the two-button question it means "nothing".
        EXPECT_EQ(dialogs.choiceButtons[0], (QStringList{QStringLiteral("Rozszyfruj &wszystkie"),
                                                         QStringLiteral("&Tylko pasujące"), QStringLiteral("&Nic")}));
        EXPECT_EQ(dialogs.choiceSafe[0], 2);

        EXPECT_EQ(listDir(work.path()), c.files);
        // The empty test must come first: front() on an empty deque is undefined.
        if (c.choices.empty() || c.choices.front() == 1) {
            EXPECT_EQ(readFile(work / "b.txt.zak"), other) << "byte for byte";
            EXPECT_EQ(readFile(work / "d.txt.zak"), other);
        }
        // Both a run over all and one over the fitting files decrypt a.txt, so the first listed
        // name tells whether a run took place.
        if (!c.files.empty() && c.files.front() == "A.TXT") {
            EXPECT_EQ(readFile(work / "A.TXT"), kLetter);
        }
        // The field keeps just the entries that were not processed: all four, the two misfits, or
        // none.
        EXPECT_EQ(fieldTexts(), c.field);
        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
        if (c.choices.empty()) {
            // As if the button had not been pressed: the typed password stays to be corrected.
            EXPECT_EQ(Edit1()->text(), QStringLiteral("Pies"));
            EXPECT_TRUE(bitRozszyfruj()->isEnabled());
        } else {
            // A run took place: the password is the default again.
            EXPECT_EQ(Edit1()->text(), QStringLiteral("uzo"));
            EXPECT_FALSE(bitSzyfruj()->isEnabled());
            // The entries left wait for the right password, the first of them selected.
            EXPECT_EQ(bitRozszyfruj()->isEnabled(), !c.field.isEmpty());
            if (!c.field.isEmpty()) {
                EXPECT_EQ(fieldCurrentRow(), 0);
            }
        }
    }
}

// The files are read for the check on a worker thread: the progress window shows its phase, and
// "Anuluj" stops the check with nothing changed.
TEST_F(DecryptionCheck, TheCheckShowsItsPhaseAndCancelChangesNothing)
{
    // Numbers from 1000 to 1399 all have four digits, so sorting by name matches the order of
    // creation and plik1000 comes first.
    for (int i = 0; i < 400; ++i)
        encryptedFile("plik" + std::to_string(1000 + i) + ".txt", kLetter, "Pies");
    createWindow();
    click(BitDodaj());
    typePassword(QStringLiteral("Pies"));
    // Slows the check so that the timer can catch the progress window while it is still counting.
    seams::setThrottle(std::chrono::milliseconds(100)); // per batch of files judged
    // The setting outlives this test, so the guard resets it on every way out, a failed ASSERT
    // included.
    const auto unthrottle = qScopeGuard([] { seams::setThrottle(std::chrono::milliseconds(0)); });
    QString phase, title, count, left;
    QStringList rowsShown; // nothing is written yet: no bytes, speed or time left to show
    bool leftShownOnCancel = false;
    auto* poll = new QTimer;
    // The click further down does not return until the run is over, so the progress window can
    // only be examined from a timer that fires meanwhile. The timer is also the connection's
    // context, so the connection ends with it.
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* dialog = qobject_cast<ProgressWindow*>(QApplication::activeModalWidget());
        // Waits until the window is visible and its count is filled in; looking earlier would read
        // empty labels.
        if (!dialog || !dialog->isVisible() || dialog->findChild<QLabel*>(QStringLiteral("lblCount"))->text().isEmpty())
            return;
        poll->deleteLater();
        phase = dialog->findChild<QLabel*>(QStringLiteral("lblPhase"))->text();
        title = dialog->windowTitle();
        count = dialog->findChild<QLabel*>(QStringLiteral("lblCount"))->text();
        // The visible rows are gathered before the cancel click, because the click itself makes
        // another label appear.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible() && label->objectName() != QStringLiteral("lblPhase"))
                rowsShown << label->objectName();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnAnuluj")), Qt::LeftButton);
        // Read right after the click, so this is the window's immediate answer and not the state
        // after the worker has stopped.
        left = dialog->findChild<QLabel*>(QStringLiteral("lblLeft"))->text();
        leftShownOnCancel = dialog->findChild<QLabel*>(QStringLiteral("lblLeft"))->isVisible();
    });
    // The timer must be running before the click, which blocks until the run has ended.
    poll->start(20);
    click(bitRozszyfruj());

    EXPECT_EQ(phase, QStringLiteral("Sprawdzanie hasła…"));
    EXPECT_EQ(title, QStringLiteral("Rozszyfrowywanie…"));
    EXPECT_TRUE(count.endsWith(QStringLiteral(" / 400"))) << count.toStdString();
    // findChildren returns labels in the order of the object tree; sorting makes the comparison
    // independent of the layout.
    rowsShown.sort();
    EXPECT_EQ(rowsShown, (QStringList{QStringLiteral("captionCount"), QStringLiteral("captionFile"),
                                      QStringLiteral("lblCount"), QStringLiteral("lblFile")}));
    EXPECT_EQ(left, QStringLiteral("przerywanie…"));
    EXPECT_TRUE(leftShownOnCancel) << "the click is answered where the user sees it";
    // Cancelling gives one message and no question, since the check did not finish and there is no
    // verdict to ask about.
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Przerwano sprawdzanie hasła.\r\nNic nie zostało zmienione.")});
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(listDir(work.path()).size(), 400u);
    EXPECT_EQ(listDir(work.path()).front(), "plik1000.txt.zak");
    EXPECT_EQ(fieldCount(), 400);
    EXPECT_EQ(Edit1()->text(), QStringLiteral("Pies"));
    EXPECT_TRUE(bitRozszyfruj()->isEnabled());
    // The progress window must be gone, or it would go on blocking the main window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
