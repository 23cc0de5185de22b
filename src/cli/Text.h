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

// True when messages are to be Polish, chosen as gettext chooses: the locale of messages is the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; unless it is C or POSIX, a
// LANGUAGE list (colon-separated) comes first and its first Polish or English entry decides (none:
// English, the source). Otherwise the locale's name starts with "pl". The locale need not be
// installed: its name is what the user asked for.
bool polishMessages(const char* lcAll, const char* lcMessages, const char* lang, const char* language);

// True when the character set of the locale (LC_ALL, LC_CTYPE, LANG) is UTF-8: by the codeset in
// its name, or for a name without one by the installed locale. C and POSIX are ASCII.
bool utf8Charset(const char* lcAll, const char* lcCtype, const char* lang);

// Installs the Polish translation in the application when the environment asks for Polish, and
// chooses plain ASCII quotation marks for a character set that is not UTF-8. Needs a
// QCoreApplication.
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

// The message's UTF-8 bytes; its quotation marks plain ASCII when the locale's character set is
// not UTF-8.
std::string utf8(const QString& text);

// Writes "morvel-zak: " and the message as one line on stderr.
void printMessage(const QString& text);

} // namespace morvel::zak
