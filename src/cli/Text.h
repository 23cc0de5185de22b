// The command line's texts: written in English, shown in Polish under a Polish locale (from
// translations/morvel-zak_pl.ts), with names made safe to show on a terminal.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace morvel::zak {

// The translation context of every text of morvel-zak: Text::tr("...").
class Text {
    Q_DECLARE_TR_FUNCTIONS(Text)
};

// True when messages are to be Polish: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty starts with "pl", the order in which the C library picks the messages' locale.
// The locale need not be installed: its name is what the user asked for.
bool polishLocale(const char* lcAll, const char* lcMessages, const char* lang) noexcept;

// Installs the Polish translation in the application when the environment asks for Polish.
// Needs a QCoreApplication.
void chooseLanguage();

// `bytes` with everything a terminal would act on spelled out the way bash's $'...' reads it:
// C0 controls, DEL and the C1 controls as \e, \n, \r, \t, \a, \b, \f, \v, \0 or \xHH, bytes
// that are not UTF-8 as \xHH, and a backslash as \\. Every other character stays as it is.
std::string escapeControls(std::string_view bytes);

// A file name for a message: escaped, in the language's quotation marks („name” / “name”).
QString quotedName(std::string_view name);
// A text the core wrote (an error, a summary), escaped, for a message.
QString coreText(std::string_view text);

// A size as the progress shows it: "1.5 MiB", in Polish "1,5 MiB".
std::string sizeText(std::uint64_t bytes);

// The message's UTF-8 bytes.
std::string utf8(const QString& text);

// Writes "morvel-zak: " and the message as one line on stderr.
void printMessage(const QString& text);

} // namespace morvel::zak
