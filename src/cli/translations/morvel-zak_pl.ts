<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>Text</name>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>nie można pisać na wyjście standardowe: %1</translation>
    </message>
    <message>
        <source>. Nothing was written.</source>
        <translation>. Nic nie wypisano.</translation>
    </message>
    <message>
        <source>interrupted.</source>
        <translation>przerwano.</translation>
    </message>
    <message>
        <source>%1 does not end in “.zak”; nothing changed</source>
        <translation>%1 nie kończy się na „.zak”; nic nie zmieniono</translation>
    </message>
    <message>
        <source>cannot decrypt %1: there is no name before its last four characters; nothing changed</source>
        <translation>nie można rozszyfrować %1: nie ma nazwy przed czterema ostatnimi znakami; nic nie zmieniono</translation>
    </message>
    <message>
        <source>Files encrypted: %1.</source>
        <translation>Zaszyfrowano plików: %1.</translation>
    </message>
    <message>
        <source>Files decrypted: %1.</source>
        <translation>Rozszyfrowano plików: %1.</translation>
    </message>
    <message>
        <source> Option --force replaces an existing file.</source>
        <translation> Opcja --force zastępuje istniejący plik.</translation>
    </message>
    <message>
        <source>%1 of %2 (%3%)</source>
        <translation>%1 z %2 (%3%)</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>pozostało %1</translation>
    </message>
    <message>
        <source>cannot read the list of names %1: %2</source>
        <translation>nie można odczytać listy nazw %1: %2</translation>
    </message>
    <message>
        <source>a symbolic link, which is never followed</source>
        <translation>dowiązanie symboliczne, za którym program nigdy nie podąża</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>to nie jest zwykły plik</translation>
    </message>
    <message>
        <source>files passed over because their names already end in “.zak” (encrypt does not encrypt twice; name them to do it): %1</source>
        <translation>pominięte pliki, których nazwy już kończą się na „.zak” (encrypt nie szyfruje dwa razy; aby to zrobić, podaj je z nazwy): %1</translation>
    </message>
    <message>
        <source>cannot read the folder %1: %2. Nothing changed.</source>
        <translation>nie można odczytać katalogu %1: %2. Nic nie zmieniono.</translation>
    </message>
    <message>
        <source>passed over %1: %2</source>
        <translation>pominięto %1: %2</translation>
    </message>
    <message>
        <source>Help: morvel-zak --help</source>
        <translation>Pomoc: morvel-zak --help</translation>
    </message>
    <message>
        <source>interrupted; nothing changed.</source>
        <translation>przerwano; nic nie zmieniono.</translation>
    </message>
    <message>
        <source>option %1 needs a file name</source>
        <translation>opcja %1 wymaga nazwy pliku</translation>
    </message>
    <message>
        <source>option %1 takes no value</source>
        <translation>opcja %1 nie przyjmuje wartości</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>nieznana opcja %1</translation>
    </message>
    <message>
        <source>--null tells how the names of --files-from end; no --files-from was given</source>
        <translation>--null mówi, jak kończą się nazwy z --files-from; nie podano --files-from</translation>
    </message>
    <message>
        <source>option %1 does not apply to cat, which changes nothing on disk</source>
        <translation>opcja %1 nie dotyczy polecenia cat, które niczego nie zmienia na dysku</translation>
    </message>
    <message>
        <source>no file given</source>
        <translation>nie podano żadnego pliku</translation>
    </message>
    <message>
        <source>cannot open the password file %1: %2</source>
        <translation>nie można otworzyć pliku z hasłem %1: %2</translation>
    </message>
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>nie można odczytać pliku z hasłem %1: %2</translation>
    </message>
    <message>
        <source>no terminal to ask for the password on; use --password-file FILE or --password-stdin</source>
        <translation>brak terminala, na którym można zapytać o hasło; użyj --password-file PLIK albo --password-stdin</translation>
    </message>
    <message>
        <source>cannot turn off the terminal&apos;s echo</source>
        <translation>nie można wyłączyć echa terminala</translation>
    </message>
    <message>
        <source>cannot write to the terminal</source>
        <translation>nie można pisać na terminal</translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>Hasło: </translation>
    </message>
    <message>
        <source>Repeat the password: </source>
        <translation>Powtórz hasło: </translation>
    </message>
    <message>
        <source>the two passwords differ; nothing changed</source>
        <translation>hasła się różnią; nic nie zmieniono</translation>
    </message>
    <message>
        <source>the password is empty; nothing changed</source>
        <translation>hasło jest puste; nic nie zmieniono</translation>
    </message>
    <message>
        <source>the password is not valid UTF-8 text; nothing changed</source>
        <translation>hasło nie jest poprawnym tekstem UTF-8; nic nie zmieniono</translation>
    </message>
    <message>
        <source>the password has the character %1, which the Windows-1250 code page does not have. Use another character; no file was changed</source>
        <translation>hasło zawiera znak %1, którego nie ma w stronie kodowej Windows-1250. Użyj innego znaku; żaden plik nie został zmieniony</translation>
    </message>
    <message>
        <source>“%1”</source>
        <extracomment>A file name in a message, in the language&apos;s quotation marks.</extracomment>
        <translation>„%1”</translation>
    </message>
    <message>
        <source>the line with the password is longer than 64 KiB; that does not look like a password</source>
        <translation>pierwszy wiersz z hasłem jest dłuższy niż 64 KiB; to nie wygląda na hasło</translation>
    </message>
    <message>
        <source>option --no-check applies to decrypt, cat and rekey only</source>
        <translation>opcja --no-check dotyczy tylko decrypt, cat i rekey</translation>
    </message>
    <message>
        <source>recover-password takes exactly one file</source>
        <translation>recover-password przyjmuje dokładnie jeden plik</translation>
    </message>
    <message>
        <source>recover-password takes no options but --quiet</source>
        <translation>recover-password nie przyjmuje opcji poza --quiet</translation>
    </message>
    <message>
        <source>Files given the new password: %1.</source>
        <translation>Pliki z nowym hasłem: %1.</translation>
    </message>
    <message>
        <source>--new-password-file is for rekey only</source>
        <translation>--new-password-file dotyczy tylko polecenia rekey</translation>
    </message>
    <message>
        <source>text</source>
        <translation>tekst</translation>
    </message>
    <message>
        <source>after decryption it does not look like %1</source>
        <translation>po rozszyfrowaniu nie wygląda na %1</translation>
    </message>
    <message>
        <source>the password does not seem to fit these files; nothing changed:</source>
        <translation>hasło nie pasuje do tych plików; nic nie zmieniono:</translation>
    </message>
    <message>
        <source>Check the password (only its first four characters count), or give the files the new password anyway with --no-check.</source>
        <translation>Sprawdź hasło (liczą się tylko jego pierwsze cztery znaki) albo mimo to nadaj plikom nowe hasło z opcją --no-check.</translation>
    </message>
    <message>
        <source>Check the password (only its first four characters count), or decrypt anyway with --no-check.</source>
        <translation>Sprawdź hasło (liczą się tylko jego pierwsze cztery znaki) albo rozszyfruj mimo to z opcją --no-check.</translation>
    </message>
    <message>
        <source>cannot find the password: no password makes its beginning a kind of file that can be judged</source>
        <translation>nie można odnaleźć hasła: żadne hasło nie czyni jego początku plikiem rodzaju, który da się ocenić</translation>
    </message>
    <message>
        <source>not sure of the password: more than one key, or none by a clear margin, makes its beginning plausible; the best candidates (decrypt checks the one you try):</source>
        <translation>hasło niepewne: więcej niż jeden klucz, albo żaden z wyraźną przewagą, czyni początek pliku wiarygodnym; najlepsi kandydaci (decrypt sprawdzi ten, który wypróbujesz):</translation>
    </message>
    <message>
        <source>%1 (hexadecimal)</source>
        <translation>%1 (szesnastkowo)</translation>
    </message>
    <message>
        <source>the four key bytes, in hexadecimal (not all of them are characters one can type), found from the file&apos;s beginning as %1</source>
        <translation>cztery bajty klucza, szesnastkowo (nie wszystkie są znakami, które da się wpisać), odnalezione z początku pliku jako %1</translation>
    </message>
    <message>
        <source>New password: </source>
        <translation>Nowe hasło: </translation>
    </message>
    <message>
        <source>Repeat the new password: </source>
        <translation>Powtórz nowe hasło: </translation>
    </message>
    <message>
        <source>no command: encrypt, decrypt, cat, rekey or recover-password</source>
        <translation>brak polecenia: encrypt, decrypt, cat, rekey albo recover-password</translation>
    </message>
    <message>
        <source>unknown command %1 (encrypt, decrypt, cat, rekey or recover-password)</source>
        <translation>nieznane polecenie %1 (encrypt, decrypt, cat, rekey albo recover-password)</translation>
    </message>
    <message>
        <source>the four characters of the password that count, found from the file&apos;s beginning as %1; any password that begins with them decrypts the file</source>
        <translation>cztery znaki hasła, które się liczą, odnalezione z początku pliku jako %1; każde hasło, które się od nich zaczyna, rozszyfrowuje plik</translation>
    </message>
    <message>
        <source>Nothing changed.</source>
        <translation>Nic nie zmieniono.</translation>
    </message>
    <message>
        <source>Files done: %1 of %2; </source>
        <translation>Gotowe pliki: %1 z %2; </translation>
    </message>
    <message>
        <source>the new password is already on %1, whose old contents could not be restored; the other files are unchanged.</source>
        <translation>nowe hasło mają jednak już %1: nie dało się przywrócić ich poprzedniej treści; pozostałe pliki są bez zmian.</translation>
    </message>
    <message>
        <source>the new password is already on %1, whose old contents could not be restored.</source>
        <translation>nowe hasło mają jednak już %1: nie dało się przywrócić ich poprzedniej treści.</translation>
    </message>
    <message>
        <source>at %1 both files remain; the ones after it are unchanged.</source>
        <translation>przy %1 zostały oba pliki; następne bez zmian.</translation>
    </message>
    <message>
        <source>at %1 both files remain.</source>
        <translation>przy %1 zostały oba pliki.</translation>
    </message>
    <message>
        <source>%1 and the ones after it are unchanged.</source>
        <translation>%1 i następne bez zmian.</translation>
    </message>
    <message>
        <source>%1 is unchanged.</source>
        <translation>%1 bez zmian.</translation>
    </message>
    <message>
        <source> The counterparts %1 could not be taken away again; their sources are unchanged.</source>
        <translation> Nie dało się jednak wycofać plików docelowych: %1; ich pliki źródłowe są bez zmian.</translation>
    </message>
    <message>
        <source>a folder</source>
        <comment>what a file is instead of a regular file</comment>
        <translation>katalogiem</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <comment>what a file is instead of a regular file</comment>
        <translation>potokiem (FIFO)</translation>
    </message>
    <message>
        <source>a socket</source>
        <comment>what a file is instead of a regular file</comment>
        <translation>gniazdem</translation>
    </message>
    <message>
        <source>a device</source>
        <comment>what a file is instead of a regular file</comment>
        <translation>urządzeniem</translation>
    </message>
    <message>
        <source>a special file</source>
        <comment>what a file is instead of a regular file</comment>
        <translation>plikiem specjalnym</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2; name the file it points to</source>
        <translation>%1 jest dowiązaniem symbolicznym do %2; wybierz plik, na który wskazuje</translation>
    </message>
    <message>
        <source>%1 is not a regular file but %2</source>
        <translation>%1 nie jest zwykłym plikiem, lecz %2</translation>
    </message>
    <message>
        <source>The destination %1 is the source file</source>
        <translation>Plik docelowy %1 jest plikiem źródłowym</translation>
    </message>
    <message>
        <source>The destination %1 is not a regular file</source>
        <translation>Plik docelowy %1 nie jest zwykłym plikiem</translation>
    </message>
    <message>
        <source>The file %1 already exists</source>
        <translation>Plik %1 już istnieje</translation>
    </message>
    <message>
        <source>The path %1 is too long: there is no room beside it for a temporary file</source>
        <translation>Ścieżka %1 jest za długa: obok niej nie zmieści się plik tymczasowy</translation>
    </message>
    <message>
        <source>The files %1 and %2 are the same file</source>
        <translation>Wpisy %1 i %2 to ten sam plik</translation>
    </message>
    <message>
        <source>The files %1 and %2 give the same destination %3</source>
        <translation>Wpisy %1 i %2 dają ten sam plik docelowy %3</translation>
    </message>
    <message>
        <source>The files %1 and %2 cannot go together: the destination of the second is the source of the first</source>
        <translation>Wpisy %1 i %2 nie mogą iść razem: plik docelowy drugiego jest plikiem źródłowym pierwszego</translation>
    </message>
    <message>
        <source>The files %1 and %2 cannot go together: the second would be made from the first in the same run</source>
        <translation>Wpisy %1 i %2 nie mogą iść razem: drugi powstałby z pierwszego w tym samym przebiegu</translation>
    </message>
    <message>
        <source>The files %1 and %2 cannot go together: the first would replace the source of the second</source>
        <translation>Wpisy %1 i %2 nie mogą iść razem: pierwszy zastąpiłby plik źródłowy drugiego</translation>
    </message>
    <message>
        <source>The file %1 changed during the run; it was left as it was</source>
        <translation>Plik %1 zmienił się w czasie przebiegu; zostawiono go bez zmian</translation>
    </message>
    <message>
        <source>The file %1 changed during the run; it was not replaced</source>
        <translation>Plik %1 zmienił się w czasie przebiegu; nie został zastąpiony</translation>
    </message>
    <message>
        <source>The file %1 changed during the run; it and its counterpart %2 were kept</source>
        <translation>Plik %1 zmienił się w czasie przebiegu; zostawiono go i jego odpowiednik %2</translation>
    </message>
    <message>
        <source>The file %1 disappeared during the run; its counterpart %2 is complete</source>
        <translation>Plik %1 zniknął w czasie przebiegu; jego odpowiednik %2 jest gotowy</translation>
    </message>
    <message>
        <source>The file %1 appeared during the run; it was not replaced</source>
        <translation>Plik %1 pojawił się w czasie przebiegu; nie został zastąpiony</translation>
    </message>
    <message>
        <source>Cannot delete the file %1: %2. The file and its counterpart remain on disk</source>
        <translation>Nie można usunąć pliku %1: %2. Plik i jego odpowiednik pozostały na dysku</translation>
    </message>
    <message>
        <source>The temporary file %1 disappeared during the run (another program deleted it); the source file is unchanged</source>
        <translation>Plik tymczasowy %1 zniknął w czasie przebiegu (usunął go inny program); plik źródłowy jest bez zmian</translation>
    </message>
    <message>
        <source>Cannot create a temporary file in %1</source>
        <translation>Nie można utworzyć pliku tymczasowego w %1</translation>
    </message>
    <message>
        <source>The file %1 is being worked on by another run of the program</source>
        <translation>Plik %1 jest właśnie przetwarzany przez inny przebieg programu</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Nieznany błąd</translation>
    </message>
    <message>
        <source>a symbolic link</source>
        <comment>what a file is instead of a regular file</comment>
        <translation>dowiązaniem symbolicznym</translation>
    </message>
    <message>
        <source>certificate</source>
        <translation>certyfikat</translation>
    </message>
    <message>
        <source>The file %1 was deleted during the run (by another program); it was not brought back</source>
        <translation>Plik %1 zniknął w czasie przebiegu (usunął go inny program); nie przywrócono go</translation>
    </message>
    <message>
        <source>The file %1 got another hard link during the run; under it the file would keep the old password, so it was left as it was</source>
        <translation>Plik %1 dostał w czasie przebiegu inne dowiązanie twarde; pod nim zostałby ze starym hasłem, więc go nie zmieniono</translation>
    </message>
    <message>
        <source> Temporary files that could not be removed (%1): %2.</source>
        <translation> Nie dało się usunąć plików tymczasowych (%1): %2.</translation>
    </message>
    <message>
        <source>The folder %1 changed during the run (swapped or renamed); nothing after it was touched</source>
        <translation>Folder %1 zmienił się w czasie przebiegu (podmieniony lub przemianowany); niczego po nim nie ruszano</translation>
    </message>
    <message>
        <source>the password does not seem to fit these files; nothing was written:</source>
        <translation>hasło nie pasuje do tych plików; nic nie zapisano:</translation>
    </message>
    <message>
        <source>the password does not seem to fit these files; they were not written:</source>
        <translation>hasło nie pasuje do tych plików; ich nie zapisano:</translation>
    </message>
    <message>
        <source>the password does not seem to fit these files; they were left unchanged:</source>
        <translation>hasło nie pasuje do tych plików; zostały bez zmian:</translation>
    </message>
    <message>
        <source>Check the password (only its first four characters count), or read them anyway with --no-check.</source>
        <translation>Sprawdź hasło (liczą się tylko jego pierwsze cztery znaki) albo odczytaj je mimo to z opcją --no-check.</translation>
    </message>
    <message>
        <source>%1, not a regular file</source>
        <translation>%1, nie zwykły plik</translation>
    </message>
    <message>
        <source>a folder</source>
        <comment>a kind of file, on its own</comment>
        <translation>katalog</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <comment>a kind of file, on its own</comment>
        <translation>potok (FIFO)</translation>
    </message>
    <message>
        <source>a socket</source>
        <comment>a kind of file, on its own</comment>
        <translation>gniazdo</translation>
    </message>
    <message>
        <source>a device</source>
        <comment>a kind of file, on its own</comment>
        <translation>urządzenie</translation>
    </message>
    <message>
        <source>a symbolic link</source>
        <comment>a kind of file, on its own</comment>
        <translation>dowiązanie symboliczne</translation>
    </message>
    <message>
        <source>a special file</source>
        <comment>a kind of file, on its own</comment>
        <translation>plik specjalny</translation>
    </message>
    <message>
        <source>standard output is a terminal; “-” writes the stream there: send it to a file or a pipe (&gt; FILE, | COMMAND)</source>
        <translation>wyjście standardowe jest terminalem; „-” wypisuje tam strumień: skieruj go do pliku albo potoku (&gt; PLIK, | POLECENIE)</translation>
    </message>
    <message>
        <source>standard input: %1</source>
        <translation>wejście standardowe: %1</translation>
    </message>
    <message>
        <source>%1: encrypted into %2</source>
        <translation>%1: zaszyfrowano do %2</translation>
    </message>
    <message>
        <source>%1: given the new password</source>
        <translation>%1: nadano nowe hasło</translation>
    </message>
    <message>
        <source>%1: decrypted into %2</source>
        <translation>%1: rozszyfrowano do %2</translation>
    </message>
    <message>
        <source>%1 is a folder; use -r to take the files in it. Nothing changed.</source>
        <translation>%1 jest katalogiem; użyj -r, by wziąć pliki w nim. Nic nie zmieniono.</translation>
    </message>
    <message>
        <source>Cannot create a temporary file in %1: %2</source>
        <translation>Nie można utworzyć pliku tymczasowego w %1: %2</translation>
    </message>
    <message>
        <source>give only one password source: --password-file, --password-fd or --password-stdin</source>
        <translation>podaj tylko jedno źródło hasła: --password-file, --password-fd albo --password-stdin</translation>
    </message>
    <message>
        <source>option %1 needs the number of an open file descriptor</source>
        <translation>opcja %1 wymaga numeru otwartego deskryptora pliku</translation>
    </message>
    <message>
        <source>a password is never given on the command line (every user of the system could see it); use --password-file FILE, --password-fd N, --password-stdin or type it on the terminal</source>
        <translation>hasła nie podaje się w wierszu poleceń (widziałby je każdy użytkownik systemu); użyj --password-file PLIK, --password-fd N, --password-stdin albo wpisz je na terminalu</translation>
    </message>
    <message>
        <source>“-” (standard input to standard output) goes alone: no other file, no --files-from</source>
        <translation>„-” (z wejścia standardowego na wyjście standardowe) występuje sam: bez innych plików, bez --files-from</translation>
    </message>
    <message>
        <source>option %1 does not apply to “-”, which writes to standard output and changes nothing on disk</source>
        <translation>opcja %1 nie dotyczy „-”, który pisze na wyjście standardowe i niczego nie zmienia na dysku</translation>
    </message>
    <message>
        <source>standard input can be read only once: for the password (--password-stdin), for names (--files-from=-) or for the stream of a filter (-)</source>
        <translation>wejście standardowe można odczytać tylko raz: dla hasła (--password-stdin), dla nazw (--files-from=-) albo dla strumienia filtru (-)</translation>
    </message>
    <message>
        <source>--quiet and --verbose ask for opposite things; give one</source>
        <translation>--quiet i --verbose żądają przeciwnych rzeczy; podaj jedną z nich</translation>
    </message>
    <message>
        <source>cannot read the password from %1: %2</source>
        <translation>nie można odczytać hasła z %1: %2</translation>
    </message>
    <message>
        <source>the password file %1 is a folder; name the file that holds the password</source>
        <translation>plik z hasłem %1 jest katalogiem; podaj plik, w którym jest hasło</translation>
    </message>
    <message>
        <source>the terminal</source>
        <translation>terminala</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>wejścia standardowego</translation>
    </message>
    <message>
        <source>file descriptor %1</source>
        <translation>deskryptora pliku %1</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Błąd wejścia/wyjścia</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Zbyt wiele poziomów dowiązań symbolicznych</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>Nieprawidłowe dowiązanie między urządzeniami</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Plik jest za duży</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>Nie ma takiego urządzenia ani adresu</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>Nie ma takiego urządzenia</translation>
    </message>
    <message>
        <source>Operation not supported</source>
        <translation>Operacja nie jest obsługiwana</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <translation>Zasób chwilowo niedostępny</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Nie można przydzielić pamięci</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>Przerwany potok</translation>
    </message>
    <message>
        <source>Bad file descriptor</source>
        <translation>Błędny deskryptor pliku</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>Nieaktualny uchwyt pliku</translation>
    </message>
    <message>
        <source>Value too large for defined data type</source>
        <translation>Wartość za duża dla określonego typu danych</translation>
    </message>
    <message>
        <source>Directory not empty</source>
        <translation>Katalog nie jest pusty</translation>
    </message>
    <message>
        <source>Too many links</source>
        <translation>Za dużo dowiązań</translation>
    </message>
    <message>
        <source>Illegal seek</source>
        <translation>Niedozwolone przesunięcie</translation>
    </message>
    <message>
        <source>Interrupted system call</source>
        <translation>Przerwane wywołanie systemowe</translation>
    </message>
    <message>
        <source>No locks available</source>
        <translation>Brak dostępnych blokad</translation>
    </message>
    <message>
        <source>Function not implemented</source>
        <translation>Funkcja nie jest zaimplementowana</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>Przekroczony czas oczekiwania na połączenie</translation>
    </message>
    <message>
        <source>Transport endpoint is not connected</source>
        <translation>Punkt końcowy transportu nie jest połączony</translation>
    </message>
    <message>
        <source>Structure needs cleaning</source>
        <translation>Struktura wymaga wyczyszczenia</translation>
    </message>
    <message>
        <source>Usage: morvel-zak encrypt [OPTIONS] FILE...
       morvel-zak decrypt [OPTIONS] FILE.zak...
       morvel-zak cat [OPTIONS] FILE.zak...
       morvel-zak rekey [OPTIONS] FILE.zak...
       morvel-zak recover-password FILE.zak
       morvel-zak encrypt|decrypt [OPTIONS] - &lt; INPUT &gt; OUTPUT

Encrypts and decrypts files with a password, as the Morvel window does.
  encrypt  writes FILE.zak for each FILE and deletes FILE
  decrypt  writes FILE for each FILE.zak and deletes FILE.zak; every name must
           end in &quot;.zak&quot; (in any case), otherwise nothing is changed
  cat      writes the decrypted bytes of each FILE.zak to standard output and
           changes nothing on disk; &quot;-&quot; reads an encrypted stream from standard
           input
  encrypt -, decrypt -
           a filter: standard input to standard output, nothing on disk;
           refused when standard output is a terminal. Like cat -, decrypt - has
           no name that promises a kind: the stream is judged by its content
  rekey    gives each FILE.zak a new password in one pass, without a plain copy
           on disk; the file is replaced only while it is still the file read
  recover-password
           prints the four characters of the password that count, found from
           the file&apos;s beginning and the kind of file its name promises (in
           hexadecimal when one of them is not a printable character); only
           when the file&apos;s content pins all four beyond doubt. Otherwise it
           says it is not sure and lists the best candidates on stderr, each
           with what it makes of the file (exit code 6)
Only the first four characters of a password count. Before decrypt and cat read
a file, its decrypted beginning is compared with what its name promises (PDF,
PNG, ZIP, text, ...), or with its content when the name promises nothing known:
when the password makes it nothing recognisable and another password makes it
a file of that kind, that file is left unchanged (exit code 4). A beginning
that no password makes recognisable is decrypted unchecked.
A .zak file keeps casual eyes out, not a determined reader: recover-password
shows how little it takes to find the password of a file of a known kind.
Names keep their spelling and are matched exactly (a.txt and A.TXT are two files).
The whole run is planned before any file is touched: a missing file, a file that
is not a regular file (symbolic link, folder, FIFO, device), for encrypt a file
with other hard links, an existing destination without --force, or two files that
would read or write the same file refuse the run before anything changes. A source
file is deleted only once its counterpart is completely on disk, and only if it has
not changed since it was read. Files are processed in order; an error stops the
work at that file. A file that another run (the window or morvel-zak) is working on
is refused without waiting.

Which files:
  -r, --recursive       a FOLDER given as a name stands for the regular files in
                        it and its subfolders: for decrypt and cat those whose
                        names end in &quot;.zak&quot;, for encrypt all the others. Symbolic
                        links are never followed; a link, FIFO, socket or device
                        found inside is passed over with a note. Without it a
                        folder refuses the run
  --files-from=LIST     also the names in the file LIST, one a line (&quot;-&quot;: standard
                        input); empty lines are skipped
  -0, --null            the names in LIST end with a NUL byte instead of a line end
                        (as find -print0 writes them), so any name can be given

Password (never on the command line):
  no option             asked on the terminal without echo (twice for encrypt)
  --password-file FILE  the first line of FILE
  --password-stdin      the first line of standard input
  --password-fd N       the first line read from the open file descriptor N
                        (as in: --password-fd 3 3&lt; FILE)
  --new-password-file FILE  rekey: the new password is the first line of FILE;
                        without it, it is asked on the terminal (twice)
The password is UTF-8 text; each of its characters must exist in the Windows-1250
code page (as in the window). An empty password is refused.

Options:
  -f, --force     replaces a destination that existed before the run (without it
                  such a file refuses the run); a file that appears during the run
                  is never replaced
  -k, --keep      keeps the source files
  --no-check      decrypt, cat, rekey: no password check; every file is read
                  even when the password does not seem to fit it (without it,
                  decrypt and cat leave such files out and go on with the others)
  -p, --progress  shows progress on stderr (the default when stderr is a terminal)
  -q, --quiet     prints errors only
  -v, --verbose   a line on stderr for each file done
  -h, --help      this description
  -V, --version   the program&apos;s version
  --              end of options: only file names follow
Messages are in Polish when the first of LC_ALL, LC_MESSAGES and LANG that is set
starts with &quot;pl&quot;, in English otherwise; LANGUAGE (languages separated by colons)
comes first unless that locale is C or POSIX. Quotation marks are plain ASCII when
the locale&apos;s character set is not UTF-8. A name&apos;s control characters are shown as
bash&apos;s $&apos;...&apos; writes them (\e, \n, \x01, ...), and a backslash as \\.

Exit codes:
  0    every file done
  1    the run was refused (nothing changed), or a file failed: the files before
       it are done, it and the ones after it unchanged
  2    usage error (option, command, no files, a name without &quot;.zak&quot;); nothing
       changed
  3    password problem (no terminal, empty, the two differ, a character outside
       Windows-1250); nothing changed
  4    decrypt, cat: the password does not fit the content of the files named;
       they are left unchanged (not written), the others are done; rekey: it
       does not fit some files, nothing changed
  5    recover-password could not find the password
  6    recover-password is not sure: it lists candidates, none printed as the key
  130  interrupted (Ctrl+C): the files before the current one are done, it and the
       ones after it unchanged, no temporary file is left
  141  the pipe that standard output or stderr writes to was closed: as for 130
  143  terminated (SIGTERM): as for 130
</source>
        <translation>Użycie: morvel-zak encrypt [OPCJE] PLIK...
       morvel-zak decrypt [OPCJE] PLIK.zak...
       morvel-zak cat [OPCJE] PLIK.zak...
       morvel-zak rekey [OPCJE] PLIK.zak...
       morvel-zak recover-password PLIK.zak
       morvel-zak encrypt|decrypt [OPCJE] - &lt; WEJŚCIE &gt; WYJŚCIE

Szyfruje i rozszyfrowuje pliki hasłem, tak samo jak okno programu Morvel.
  encrypt  zapisuje PLIK.zak dla każdego PLIKU i usuwa PLIK
  decrypt  zapisuje PLIK dla każdego PLIK.zak i usuwa PLIK.zak; każda nazwa musi
           kończyć się na „.zak” (wielkość liter dowolna), inaczej nic nie jest zmieniane
  cat      wypisuje rozszyfrowane bajty każdego PLIK.zak na wyjście standardowe
           i niczego nie zmienia na dysku; „-” czyta zaszyfrowany strumień z wejścia
           standardowego
  encrypt -, decrypt -
           filtr: z wejścia standardowego na wyjście standardowe, nic na dysku;
           odrzucany, gdy wyjście standardowe jest terminalem. Jak przy cat -, nazwa
           nie obiecuje rodzaju: strumień jest oceniany po samej treści
  rekey    nadaje każdemu PLIK.zak nowe hasło w jednym przebiegu, bez jawnej kopii
           na dysku; plik jest zastępowany tylko wtedy, gdy jest wciąż plikiem odczytanym
  recover-password
           wypisuje cztery znaki hasła, które się liczą, odnalezione z początku
           pliku i z rodzaju pliku, jaki obiecuje jego nazwa (szesnastkowo, gdy
           któryś z nich nie jest znakiem drukowalnym); tylko wtedy, gdy treść
           pliku wyznacza wszystkie cztery ponad wszelką wątpliwość. Inaczej
           mówi, że nie jest pewne, i wypisuje na stderr najlepszych kandydatów,
           każdego z tym, czym czyni plik (kod wyjścia 6)
Liczą się tylko pierwsze cztery znaki hasła. Zanim decrypt i cat przeczytają plik,
jego rozszyfrowany początek jest porównywany z tym, co obiecuje nazwa (PDF, PNG, ZIP,
tekst, ...), albo z samą treścią, gdy nazwa nie obiecuje niczego znanego: gdy hasło
nie czyni go niczym rozpoznawalnym, a inne hasło czyni go plikiem takiego rodzaju,
ten plik zostaje bez zmian (kod wyjścia 4). Początek, którego żadne hasło nie czyni
rozpoznawalnym, jest rozszyfrowywany bez sprawdzenia. Plik .zak chroni przed przypadkowym spojrzeniem, nie przed
zdeterminowanym czytelnikiem: recover-password pokazuje, jak mało trzeba, by odnaleźć
hasło pliku znanego rodzaju.
Nazwy zachowują swoją pisownię i są porównywane dokładnie (a.txt i A.TXT to dwa pliki).
Cały przebieg jest planowany, zanim zostanie dotknięty jakikolwiek plik: brakujący plik,
plik, który nie jest zwykłym plikiem (dowiązanie symboliczne, katalog, potok, urządzenie),
przy encrypt plik z innymi dowiązaniami twardymi, istniejący plik docelowy bez --force
albo dwa pliki, które odczytałyby lub zapisały ten sam plik, odrzucają przebieg, zanim
cokolwiek się zmieni. Plik źródłowy jest usuwany dopiero wtedy, gdy jego odpowiednik jest
w całości zapisany na dysku, i tylko jeśli od odczytu się nie zmienił. Pliki są
przetwarzane po kolei; błąd zatrzymuje pracę na tym pliku. Plik, nad którym pracuje inny
przebieg (okno albo morvel-zak), jest odrzucany bez czekania.

Które pliki:
  -r, --recursive       KATALOG podany jako nazwa oznacza zwykłe pliki w nim i w jego
                        podkatalogach: przy decrypt i cat te, których nazwy kończą się
                        na „.zak”, przy encrypt wszystkie pozostałe. Za dowiązaniami
                        symbolicznymi program nigdy nie podąża; dowiązanie, potok,
                        gniazdo albo urządzenie znalezione w środku jest pomijane
                        z komunikatem. Bez tej opcji katalog odrzuca przebieg
  --files-from=LISTA    także nazwy z pliku LISTA, po jednej w wierszu („-”: wejście
                        standardowe); puste wiersze są pomijane
  -0, --null            nazwy w LIŚCIE kończą się bajtem NUL zamiast końca wiersza
                        (tak jak zapisuje je find -print0), więc można podać każdą nazwę

Hasło (nigdy w wierszu poleceń):
  bez opcji             pytanie na terminalu, bez echa (przy encrypt dwa razy)
  --password-file PLIK  pierwszy wiersz pliku
  --password-stdin      pierwszy wiersz wejścia standardowego
  --password-fd N       pierwszy wiersz odczytany z otwartego deskryptora pliku N
                        (na przykład: --password-fd 3 3&lt; PLIK)
  --new-password-file PLIK  rekey: nowe hasło to pierwszy wiersz PLIKU; bez tej
                        opcji pytanie na terminalu (dwa razy)
Hasło jest tekstem UTF-8; każdy jego znak musi mieć odpowiednik w stronie kodowej
Windows-1250 (jak w oknie programu). Puste hasło jest odrzucane.

Opcje:
  -f, --force     zastępuje plik docelowy, który istniał przed przebiegiem (bez niej
                  taki plik odrzuca przebieg); pliku, który pojawi się w trakcie,
                  nie zastępuje nigdy
  -k, --keep      zostawia pliki źródłowe
  --no-check      decrypt, cat, rekey: bez sprawdzania hasła; czyta każdy plik, nawet
                  gdy hasło wygląda na złe (bez niej decrypt i cat pomijają takie
                  pliki i robią resztę)
  -p, --progress  pokazuje postęp na stderr (domyślnie, gdy stderr jest terminalem)
  -q, --quiet     wypisuje tylko błędy
  -v, --verbose   wiersz na stderr dla każdego gotowego pliku
  -h, --help      ten opis
  -V, --version   wersja programu
  --              koniec opcji: dalej same nazwy plików
Komunikaty są po polsku, gdy pierwsza ustawiona ze zmiennych LC_ALL, LC_MESSAGES i LANG
zaczyna się od „pl”, w przeciwnym razie po angielsku; pierwszeństwo ma LANGUAGE (języki
oddzielone dwukropkami), chyba że to ustawienie regionalne to C albo POSIX. Cudzysłowy są
zwykłymi znakami ASCII, gdy zestaw znaków ustawień regionalnych nie jest UTF-8.
Znaki sterujące w nazwach są
pokazywane tak, jak zapisuje je $&apos;...&apos; basha (\e, \n, \x01, ...), a ukośnik wsteczny
jako \\.

Kody wyjścia:
  0    wszystkie pliki przetworzone
  1    przebieg odrzucony (nic nie zmieniono) albo plik nie dał się przetworzyć: pliki
       przed nim są gotowe, on i następne bez zmian
  2    błędne wywołanie (opcja, polecenie, brak plików, nazwa bez „.zak”); nic nie zmieniono
  3    problem z hasłem (brak terminala, puste, różne, znak spoza Windows-1250); nic nie zmieniono
  4    decrypt, cat: hasło nie pasuje do treści wymienionych plików; zostały bez
       zmian (nie wypisano ich), pozostałe zrobiono; rekey: nie pasuje do
       niektórych plików, nic nie zmieniono
  5    recover-password nie odnalazł hasła
  6    recover-password nie jest pewny: wypisuje kandydatów, żadnego jako klucza
  130  przerwano (Ctrl+C): pliki przed bieżącym są gotowe, bieżący i następne bez zmian,
       nie zostaje żaden plik tymczasowy
  141  zamknięto potok, do którego pisze wyjście standardowe albo stderr: jak przy 130
  143  zakończono sygnałem SIGTERM: jak przy 130
</translation>
    </message>
    <message>
        <source>%1 has 1 other hard link; under it its contents would stay unencrypted</source>
        <translation>%1 ma jeszcze 1 inne dowiązanie twarde; pod nim jego treść zostałaby niezaszyfrowana</translation>
    </message>
    <message numerus="yes">
        <source>%1 has %n other hard links; under them its contents would stay unencrypted</source>
        <translation>
            <numerusform>%1 ma jeszcze %n inne dowiązanie twarde; pod nim jego treść zostałaby niezaszyfrowana</numerusform>
            <numerusform>%1 ma jeszcze %n inne dowiązania twarde; pod nimi jego treść zostałaby niezaszyfrowana</numerusform>
            <numerusform>%1 ma jeszcze %n innych dowiązań twardych; pod nimi jego treść zostałaby niezaszyfrowana</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 has 1 other hard link; under it it would keep the old password</source>
        <translation>%1 ma jeszcze 1 inne dowiązanie twarde; pod nim zostałby ze starym hasłem</translation>
    </message>
    <message numerus="yes">
        <source>%1 has %n other hard links; under them it would keep the old password</source>
        <translation>
            <numerusform>%1 ma jeszcze %n inne dowiązanie twarde; pod nim zostałby ze starym hasłem</numerusform>
            <numerusform>%1 ma jeszcze %n inne dowiązania twarde; pod nimi zostałby ze starym hasłem</numerusform>
            <numerusform>%1 ma jeszcze %n innych dowiązań twardych; pod nimi zostałby ze starym hasłem</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The name %1 would be too long: %n bytes, and the file system takes at most %2</source>
        <translation>
            <numerusform>Nazwa %1 byłaby za długa: %n bajt, a system plików przyjmuje najwyżej %2</numerusform>
            <numerusform>Nazwa %1 byłaby za długa: %n bajty, a system plików przyjmuje najwyżej %2</numerusform>
            <numerusform>Nazwa %1 byłaby za długa: %n bajtów, a system plików przyjmuje najwyżej %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 i %n inny</numerusform>
            <numerusform>%1 i %n inne</numerusform>
            <numerusform>%1 i %n innych</numerusform>
        </translation>
    </message>
</context>
</TS>
