// Loading the help file into a document: rich or plain text, the size limit, pictures of megabytes, and
// the thread the load runs on.
#include "rtf/TextFileLoad.h"
#include "rtf/rtf_support.h"
#include "support/TestFiles.h"

#include "core/text/Error.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <stop_token>

using namespace morvel;
using morvel::test::paragraphs;
using morvel::test::TempDir;
using morvel::test::writeFile;

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// The text of the error that `f` throws, empty when it throws none.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (...) {
        return currentError().text;
    }
    return {};
}

// `size` bytes of a picture in hex digits, in lines as word processors write them.
std::string hexPicture(std::size_t size)
{
    std::string line;
    for (int i = 0; i < 126; ++i)
        line += "0123456789abcdef"[(i * 7 + i / 16) % 16];
    line += "\r\n";
    std::string out;
    out.reserve(size + line.size());
    while (out.size() < size)
        out += line;
    return out;
}

TEST(TextFileLoad, RichTextPlainTextAndNoText)
{
    TempDir dir;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> text; // paragraphs; empty when an error is expected
        const char* error;
    };
    const Case cases[] = {
        {"rtf", "{\\rtf1\\ansi\\ansicpg1250 \\'bf\\'f3\\'b3w\\par drugi}", {"żółw", "drugi"}, ""},
        {"plain UTF-8", "pierwszy\r\nżółw\n", {"pierwszy", "żółw", ""}, ""},
        {"plain Windows-1250", "\xBF\xF3\xB3w", {"żółw"}, ""},
        {"empty", "", {""}, ""},
        {"no text", std::string("ab\0cd", 5), {}, "Failed to Load Stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "help", c.bytes);
        std::unique_ptr<QTextDocument> doc;
        EXPECT_EQ(errorOf([&] { doc = loadTextFile(qs(dir / "help"), font); }), c.error);
        if (!*c.error) {
            ASSERT_TRUE(doc);
            EXPECT_EQ(paragraphs(*doc), c.text);
            EXPECT_EQ(doc->defaultFont(), font);
            EXPECT_FALSE(doc->isUndoRedoEnabled()) << "a viewer's text keeps no undo history";
        }
    }
    EXPECT_EQ(errorOf([&] { loadTextFile(qs(dir / "missing"), font); }), "Cannot open file " + dir / "missing");
}

TEST(TextFileLoad, FilesOverTheLimitAreRefusedSayingWhy)
{
    TempDir dir;
    std::string atLimit = "{\\rtf1 shown}";
    atLimit.resize(2048, ' ');
    writeFile(dir / "help", atLimit);
    std::unique_ptr<QTextDocument> doc;
    EXPECT_EQ(errorOf([&] { doc = loadTextFile(qs(dir / "help"), QFont(), {}, 2048); }), "");
    ASSERT_TRUE(doc);
    EXPECT_EQ(paragraphs(*doc), std::vector<std::string>{"shown"});

    writeFile(dir / "help", atLimit + ' ');
    EXPECT_EQ(errorOf([&] { loadTextFile(qs(dir / "help"), QFont(), {}, 2048); }),
              "Plik pomocy " + dir / "help" + " jest większy niż 2,0 KiB: tak dużych plików okno pomocy nie pokazuje");

    // A file whose size the system does not know beforehand is refused once more than the limit has come.
    const QString status = QStringLiteral("/proc/self/status");
    EXPECT_EQ(errorOf([&] { loadTextFile(status, QFont(), {}, 64); }),
              "Plik pomocy /proc/self/status jest większy niż 64 B: tak dużych plików okno pomocy nie pokazuje");
    doc = loadTextFile(status, QFont());
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->toPlainText().startsWith(QStringLiteral("Name:")));
}

TEST(TextFileLoad, PicturesOfMegabytesAreSkippedWherePiecesOfTheFileEnd)
{
    // Pictures as word processors write them: a PNG with its fallback metafile, an embedded object's
    // data, and raw bytes after \bin that hold every byte value, braces and backslashes first. Together
    // larger than the pieces the file is read in, so pictures cross from one piece into the next.
    std::string raw = "}}}{\\\\\\";
    raw += test::randomBytes(3 << 20, 7);
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\\f0 Przed "
        "\\'bf\\'f3\\'b3wiem.\\par\r\n"
        "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}}\\picw2000\\pich1500\\pngblip"
        "{\\*\\blipuid 0123456789abcdef0123456789abcdef}" +
        hexPicture(9 << 20) + "}}{\\nonshppict{\\pict\\wmetafile8\\picw2000\\pich1500 " + hexPicture(3 << 20) +
        "}}Po obrazku.\\par\r\n"
        "{\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata " +
        hexPicture(2 << 20) + "}{\\result Wynik}}Po obiekcie.\\par\r\n{\\pict\\jpegblip\\bin" +
        std::to_string(raw.size()) + " " + raw + "}Koniec.}";
    TempDir dir;
    writeFile(dir / "help", rtf);
    const std::unique_ptr<QTextDocument> doc = loadTextFile(qs(dir / "help"), QFont());
    ASSERT_TRUE(doc);
    EXPECT_EQ(paragraphs(*doc), (std::vector<std::string>{"Przed żółwiem.", "Po obrazku.", "Po obiekcie.", "Koniec."}));
}

TEST(TextFileLoad, AStopRequestEndsTheReading)
{
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 1000; ++i)
        rtf += "Akapit " + std::to_string(i) + ".\\par ";
    rtf += "}";
    std::stop_source stop;
    stop.request_stop();
    QTextDocument doc;
    EXPECT_TRUE(readRtf(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), doc, stop.get_token()));
    EXPECT_TRUE(doc.isEmpty());

    TempDir dir;
    for (const std::string& text : {rtf, std::string("zwykły tekst\n")}) {
        writeFile(dir / "help", text);
        EXPECT_EQ(loadTextFile(qs(dir / "help"), QFont(), stop.get_token()), nullptr);
        EXPECT_NE(loadTextFile(qs(dir / "help"), QFont()), nullptr);
    }
}

TEST(TextFileLoad, RunsOnItsOwnThreadAndHandsTheDocumentOver)
{
    TempDir dir;
    writeFile(dir / "help", "{\\rtf1 pomoc}");
    TextFileLoad load(qs(dir / "help"), QFont());
    QSignalSpy finished(&load, &TextFileLoad::finished);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(load.wait(std::chrono::milliseconds(0)));
    std::unique_ptr<QTextDocument> doc = load.take();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->thread(), QThread::currentThread()) << "signals and layout happen on the window's thread";
    EXPECT_EQ(doc->parent(), nullptr);
    EXPECT_EQ(paragraphs(*doc), std::vector<std::string>{"pomoc"});
    EXPECT_EQ(load.take(), nullptr) << "handed over once";

    TextFileLoad missing(qs(dir / "missing"), QFont());
    EXPECT_TRUE(missing.wait(std::chrono::seconds(30)));
    EXPECT_EQ(errorOf([&] { missing.take(); }), "Cannot open file " + dir / "missing");
}

TEST(TextFileLoad, DestroyingARunningLoadStopsIt)
{
    // Long to read: tens of thousands of paragraphs. The destructor returns once the thread has stopped;
    // a signal the thread posted meanwhile goes with the object and reaches no one.
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 50000; ++i)
        rtf += "Akapit " + std::to_string(i) + " pomocy.\\par ";
    TempDir dir;
    writeFile(dir / "help", rtf + "}");
    int delivered = 0;
    {
        TextFileLoad load(qs(dir / "help"), QFont());
        QObject::connect(&load, &TextFileLoad::finished, [&] { ++delivered; });
    }
    QTest::qWait(50);
    EXPECT_EQ(delivered, 0);
}

} // namespace
