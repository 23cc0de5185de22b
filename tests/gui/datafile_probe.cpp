// Prints where a program living where this probe lives finds a data file: the install test copies it into
// <prefix>/bin to check the lookup on a real installed tree.
#include "core/fs/DataFiles.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: datafile_probe NAME\n";
        return 2;
    }
    std::cout << morvel::findDataFile(QString::fromLocal8Bit(argv[1])).toStdString() << '\n';
    return 0;
}
