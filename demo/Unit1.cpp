#include "Unit1.h"

#include <cstdint>

TForm1* Form1 = nullptr;

namespace {

// Byte-valued properties are stepped in 16-bit arithmetic and handed over as the low
// 8 bits, so 255 + 1 arrives as 0 and 0 - 1 as 255: the calendar refuses what it must.
std::uint8_t LowByte(std::int16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::int16_t Step(std::uint8_t value, int by) {
    return static_cast<std::int16_t>(value + by);
}

}  // namespace

TForm1::TForm1(QWidget* owner) : TForm(owner) {
    setupUi(this);
    Loaded();
    // The description stores the window as visible.
    Show();
}

void TForm1::Button1Click() {
    VkYearCal1->SetVisible(!VkYearCal1->Visible());
}

void TForm1::Button2Click() {
    TFont* font = VkYearCal1->Font();
    font->SetSize(font->Size() + 1);
}

void TForm1::Button5Click() {
    TFont* font = VkYearCal1->Font();
    font->SetSize(font->Size() - 1);
}

void TForm1::Button4Click() {
    VkYearCal1->SetYear(static_cast<std::int16_t>(VkYearCal1->Year() + 1));
    // The year the calendar holds, after any mapping its accessor made.
    Form1->SetCaption(IntToStr(VkYearCal1->Year()));
}

void TForm1::Button3Click() {
    VkYearCal1->SetYear(static_cast<std::int16_t>(VkYearCal1->Year() - 1));
    Form1->SetCaption(IntToStr(VkYearCal1->Year()));
}

void TForm1::Button7Click() {
    // Five columns would leave a short last row, so 4 goes straight to 6.
    const std::uint8_t columns = VkYearCal1->NumColumns();
    VkYearCal1->SetNumColumns(columns == 4 ? 6 : LowByte(Step(columns, 1)));
    // The calendar may have shrunk: the whole window clears what it no longer covers.
    Form1->Repaint();
}

void TForm1::Button8Click() {
    const std::uint8_t columns = VkYearCal1->NumColumns();
    VkYearCal1->SetNumColumns(columns == 6 ? 4 : LowByte(Step(columns, -1)));
    Form1->Repaint();
}

void TForm1::Button6Click() {
    VkYearCal1->SetLines(!VkYearCal1->Lines());
}

void TForm1::Button9Click() {
    VkYearCal1->SetHorzDayGap(LowByte(Step(VkYearCal1->HorzDayGap(), 1)));
}

void TForm1::Button10Click() {
    VkYearCal1->SetHorzDayGap(LowByte(Step(VkYearCal1->HorzDayGap(), -1)));
}

void TForm1::Button11Click() {
    VkYearCal1->SetHorzMonthGap(LowByte(Step(VkYearCal1->HorzMonthGap(), 2)));
}

void TForm1::Button12Click() {
    VkYearCal1->SetHorzMonthGap(LowByte(Step(VkYearCal1->HorzMonthGap(), -2)));
}

void TForm1::Button16Click() {
    VkYearCal1->SetVertDayGap(LowByte(Step(VkYearCal1->VertDayGap(), 2)));
}

void TForm1::Button15Click() {
    if (VkYearCal1->VertDayGap() != 0) {
        VkYearCal1->SetVertDayGap(LowByte(Step(VkYearCal1->VertDayGap(), -2)));
    }
}

void TForm1::Button14Click() {
    if (VkYearCal1->VertMonthGap() < 100) {
        VkYearCal1->SetVertMonthGap(LowByte(Step(VkYearCal1->VertMonthGap(), 1)));
    }
}

void TForm1::Button13Click() {
    if (VkYearCal1->VertMonthGap() != 0) {
        VkYearCal1->SetVertMonthGap(LowByte(Step(VkYearCal1->VertMonthGap(), -1)));
    }
}

void TForm1::Button17Click() {
    // Only exact white counts as white: every other colour, system ones included, turns white.
    VkYearCal1->SetColor(VkYearCal1->Color() == clWhite ? clSilver : clWhite);
}

void TForm1::VkYearCal1Click(TObject*, TDateTime SelectedDate) {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    DecodeDate(SelectedDate, year, month, day);
    Label1->SetCaption(IntToStr(day) + " / " + IntToStr(month) + " / " + IntToStr(year));
}
