/*
 * Words the core's messages, errors, file types, content kinds and run results in Polish. An error
 * that carries a Message goes through messageText, and one without falls back to its own text.
 * File names pass through quoted, which turns them into UTF-8 whatever their bytes were, so they
 * can be joined with the literals here. Numbers that govern a noun take its form from
 * polishPlural. The functions keep no state and depend only on their arguments.
 */
#include "gui/CoreTexts.h"

#include "core/text/Names.h"

#include <algorithm>

namespace morvel {
namespace {

// "Wpisy „a” i „b” …": two entries of one run that cannot go together.
std::string entries(const Message& m, const std::string& why)
{
    // Needs at least two names, the earlier entry first: some of the reasons passed in speak of
    // "pierwszy" and "drugi" and rely on that order.
    return "Wpisy " + quoted(m.names.at(0)) + " i " + quoted(m.names.at(1)) + " " + why;
}

} // namespace

std::string messageText(const Message& m)
{
    // Looks a name up only when a case asks for it, so a message needs just the names its own id
    // uses. With too few, at() throws std::out_of_range instead of reading past the end.
    const auto name = [&m](std::size_t k) { return quoted(m.names.at(k)); };
    // Compiled with -Werror=switch: a new id does not build until it has its words here.
    switch (m.id) {
    case MessageId::SymbolicLink:
        return name(0) + " jest dowiązaniem symbolicznym do " + name(1) + "; wybierz plik, na który wskazuje";
    case MessageId::NotRegular:
        return name(0) + " nie jest zwykłym plikiem, lecz " + fileTypeText(m.fileType);
    // The count governs both the noun and the later pronoun: 1 gives "1 inne dowiązanie twarde;
    // pod nim", 5 gives "5 innych dowiązań twardych; pod nimi".
    case MessageId::HardLinksPlain:
        return name(0) + " ma jeszcze " + otherHardLinks(m.count) + "; pod " +
               polishPlural(m.count, "nim", "nimi", "nimi") + " jego treść zostałaby niezaszyfrowana";
    case MessageId::HardLinksOldPassword:
        return name(0) + " ma jeszcze " + otherHardLinks(m.count) + "; pod " +
               polishPlural(m.count, "nim", "nimi", "nimi") + " zostałby ze starym hasłem";
    case MessageId::DestIsSource:
        return "Plik docelowy " + name(0) + " jest plikiem źródłowym";
    case MessageId::DestNotRegular:
        return "Plik docelowy " + name(0) + " nie jest zwykłym plikiem";
    case MessageId::DestExists:
        return "Plik " + name(0) + " już istnieje";
    case MessageId::PathTooLong:
        return "Ścieżka " + name(0) + " jest za długa: obok niej nie zmieści się plik tymczasowy";
    // The length and the limit are bytes, not characters, so a name with Polish letters reaches
    // the limit sooner than it seems. A count of 260 with a limit of 255 reads "260 bajtów, a
    // system plików przyjmuje najwyżej 255".
    case MessageId::NameTooLong:
        return "Nazwa pliku " + name(0) + " byłaby za długa: " + std::to_string(m.count) + " " +
               polishPlural(m.count, "bajt", "bajty", "bajtów") + ", a system plików przyjmuje najwyżej " +
               std::to_string(m.limit);
    case MessageId::NoNameBeforeSuffix:
        return "Nie można rozszyfrować " + name(0) + ": nie ma nazwy przed czterema ostatnimi znakami";
    case MessageId::SameFile:
        return entries(m, "to ten sam plik");
    case MessageId::SameDest:
        return entries(m, "dają ten sam plik docelowy " + name(2));
    case MessageId::DestIsEarlierSource:
        return entries(m, "nie mogą iść razem: plik docelowy drugiego jest plikiem źródłowym pierwszego");
    case MessageId::MadeFromEarlier:
        return entries(m, "nie mogą iść razem: drugi powstałby z pierwszego w tym samym przebiegu");
    case MessageId::ReplacesLaterSource:
        return entries(m, "nie mogą iść razem: pierwszy zastąpiłby plik źródłowy drugiego");
    case MessageId::ChangedDuringRun:
        return "Plik " + name(0) + " zmienił się w czasie przebiegu; zostawiono go bez zmian";
    case MessageId::ChangedNotReplaced:
        return "Plik " + name(0) + " zmienił się w czasie przebiegu; nie został zastąpiony";
    case MessageId::ChangedBothKept:
        return "Plik " + name(0) + " zmienił się w czasie przebiegu; zostawiono go i jego odpowiednik " + name(1);
    case MessageId::VanishedDuringRun:
        return "Plik " + name(0) + " zniknął w czasie przebiegu; jego odpowiednik " + name(1) + " jest gotowy";
    case MessageId::AppearedDuringRun:
        return "Plik " + name(0) + " pojawił się w czasie przebiegu; nie został zastąpiony";
    case MessageId::DeletedDuringRun:
        return "Plik " + name(0) + " zniknął w czasie przebiegu (usunął go inny program); nie przywrócono go";
    case MessageId::LinkedDuringRun:
        return "Plik " + name(0) +
               " dostał w czasie przebiegu inne dowiązanie twarde; pod nim zostałby ze starym hasłem, więc go nie "
               "zmieniono";
    case MessageId::FolderChanged:
        return "Folder " + name(0) + " zmienił się w czasie przebiegu; niczego po nim nie ruszano";
    case MessageId::CannotDelete:
        return "Nie można usunąć pliku " + name(0) + ": " + m.cause + ". Plik i jego odpowiednik pozostały na dysku";
    case MessageId::TemporaryVanished:
        return "Plik tymczasowy " + name(0) +
               " zniknął w czasie przebiegu (usunął go inny program); plik źródłowy jest bez zmian";
    case MessageId::TemporaryRefused:
        return m.cause; // the error box's fixed text for the code, as before the temporary had a name
    case MessageId::NoTemporary:
        return "Nie można utworzyć pliku tymczasowego w " + name(0);
    case MessageId::FileInUse:
        return "Plik " + name(0) + " jest właśnie przetwarzany przez inny przebieg programu";
    // The cause is a character already in UTF-8, not a file name in unknown bytes, so it gets its
    // quotation marks here without going through quoted.
    case MessageId::PasswordCharacter:
        return "Hasło zawiera znak „" + m.cause +
               "”, którego nie ma w stronie kodowej Windows-1250. Użyj innego znaku; żaden plik nie został zmieniony";
    case MessageId::Cancelled:
        return "Przerwano";
    case MessageId::UnknownError:
        return "Nieznany błąd";
    }
    return "Nieznany błąd"; // not an id at all
}

std::string errorWords(const ErrorReport& error)
{
    // The structured message wins when both are there, since only it can be worded in the window's
    // language; the text is passed on as it stands.
    return error.message ? messageText(*error.message) : error.text;
}

std::string errorWords(const Error& error)
{
    return error.message() ? messageText(*error.message()) : std::string(error.what());
}

// The words are in the instrumental case, because they complete "nie jest zwykłym plikiem, lecz …"
// in messageText. They do not fit a sentence that needs the nominative.
std::string fileTypeText(FileType type)
{
    switch (type) {
    case FileType::Folder:
        return "katalogiem";
    case FileType::Fifo:
        return "potokiem (FIFO)";
    case FileType::Socket:
        return "gniazdem";
    case FileType::Device:
        return "urządzeniem";
    case FileType::SymbolicLink:
        return "dowiązaniem symbolicznym";
    case FileType::Special:
        return "plikiem specjalnym";
    }
    // Reached only by a value outside the enumerators. A default label in the switch would do the
    // same, but would silence the compiler's warning about a new enumerator without words.
    return "plikiem specjalnym";
}

// A format goes by its own name, untranslated, so an empty kind gives an empty string.
std::string kindText(const ContentKind& kind)
{
    switch (kind.word) {
    case KindWord::Text:
        return "tekst";
    case KindWord::Certificate:
        return "certyfikat";
    case KindWord::Format:
        return kind.format;
    }
    return kind.format;
}

QString misfitReason(const ContentKind& kind)
{
    // "Na" takes the accusative here, which for "tekst" and "certyfikat" looks like the
    // nominative, so the words of kindText fit unchanged. A new kind has to fit this place too. An
    // empty kind would end the sentence after "na".
    return QString::fromStdString("po rozszyfrowaniu nie wygląda na " + kindText(kind));
}

// Returns one of the three pointers it was given, so the result lives as long as the caller's
// strings; the literals used in this code last for the whole run.
const char* polishPlural(std::uint64_t count, const char* one, const char* few, const char* many) noexcept
{
    const std::uint64_t ones = count % 10;
    const std::uint64_t tens = count % 100;
    if (count == 1)
        return one;
    // Endings 2 to 4 take the "few" form except in 12 to 14, which is why the last two digits
    // count as well: 22 gives few, but 12 and 112 give many. 0, 5 and 21 give many too, since only
    // 1 itself is singular.
    return ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? few : many;
}

std::string otherHardLinks(std::uint64_t count)
{
    return std::to_string(count) + " " +
           polishPlural(count, "inne dowiązanie twarde", "inne dowiązania twarde", "innych dowiązań twardych");
}

std::string runSummary(const RunResult& result, const RunList& items)
{
    // No summary means there is nothing to say, and the caller gets an empty string.
    const std::optional<RunSummary> summary = summarizeRun(result, items);
    if (!summary)
        return {};
    const RunSummary& s = *summary;
    if (!s.changed)
        return "Nic nie zmieniono.";
    // Left open after the semicolon: one of the branches below finishes the sentence. With 3 of 10
    // done and a stop at d.txt it becomes "Gotowe pliki: 3 z 10; „d.txt” i następne bez zmian."
    std::string text = "Gotowe pliki: " + std::to_string(s.done) + " z " + std::to_string(s.total) + "; ";
    // A few names, then a count: a failing disk can leave thousands.
    const auto fewNames = [](const std::vector<std::string>& names) {
        std::string few;
        for (std::size_t k = 0; k < std::min(names.size(), RunSummary::kNamesShown); ++k)
            few += (k == 0 ? "" : ", ") + quoted(names[k]);
        // The rest is counted, not listed: two names over the limit add " i 2 inne", five add " i
        // 5 innych".
        if (names.size() > RunSummary::kNamesShown) {
            const std::size_t more = names.size() - RunSummary::kNamesShown;
            few += " i " + std::to_string(more) + " " + polishPlural(more, "inny", "inne", "innych");
        }
        return few;
    };
    const std::string left = fewNames(s.left);
    // Begins with its own space and is empty when no temporary was left, so both endings can
    // append it without a check. The number in brackets covers all of them, even those that
    // fewNames does not list.
    const std::string temporaries = s.temporariesLeft.empty() ? std::string()
                                                              : " Nie dało się usunąć plików tymczasowych (" +
                                                                    std::to_string(s.temporariesLeft.size()) +
                                                                    "): " + fewNames(s.temporariesLeft) + ".";
    // Has to come before the other endings, because the same list means something else here: files
    // that already have the new password. Further down it names destination files that could not
    // be withdrawn, whose sources are unchanged.
    if (s.newContentsLeft()) {
        return text + "nowe hasło mają jednak już " + left + ": nie dało się przywrócić ich poprzedniej treści" +
               (s.othersUnchanged() ? "; pozostałe pliki są bez zmian." : ".") + temporaries;
    }
    // With both files kept, the stopping file cannot be called unchanged, so that word goes only
    // to the ones after it, and only if there are more.
    if (s.bothKept)
        text += "przy " + quoted(s.stoppedAt) + " zostały oba pliki" + (s.more ? "; następne bez zmian." : ".");
    else
        text += quoted(s.stoppedAt) + (s.more ? " i następne bez zmian." : " bez zmian.");
    if (!left.empty())
        text += " Nie dało się jednak wycofać plików docelowych: " + left + "; ich pliki źródłowe są bez zmian.";
    return text + temporaries;
}

} // namespace morvel
