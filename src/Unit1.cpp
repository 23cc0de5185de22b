#include "Unit1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("\"Morvel\"  wer. 1.3"));
    setFixedSize(650, 388);
}
