#include "gui/Application.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

// Qt's standard buttons and dialogs speak Polish like the window, also for a user whose locale is English.
TEST(Translations, StandardButtonsArePolishWhateverTheLocale)
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_pl.qm");
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << "Qt's Polish texts are not installed (Debian package qt6-translations-l10n): "
                     << file.toStdString();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    setUpApplication(*qApp);

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), "Anuluj");
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().toStdString(), "&Tak");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().toStdString(), "&Nie");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Szukaj w:");
    // Wayland finds the icon and the name through the installed org.morvel.Morvel.desktop.
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "org.morvel.Morvel");
}
