#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "ErrorReporting.h"
#include "RecordingDevice.h"
#include "YearCal_p.h"

// A date as d/m/yyyy, and 0 as "0".
inline std::string DateText(TDateTime date) {
    if (date == 0) {
        return "0";
    }
    std::uint16_t y, m, d;
    DecodeDate(date, y, m, d);
    return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// The calendar's mouse events and the selections it reports, as "down d/m/yyyy", "click
// ...", "up ...", "dblclick ..." and "select first..last", in the order they come.
inline void LogEvents(TVkYearCal* calendar, std::vector<std::string>& log) {
    QObject::connect(calendar, &TVkYearCal::OnMouseDown,
                     [&log](TObject*, TMouseButton, TShiftState, std::int16_t, std::int16_t,
                            TDateTime date) { log.push_back("down " + DateText(date)); });
    QObject::connect(calendar, &TVkYearCal::OnMouseUp,
                     [&log](TObject*, TMouseButton, TShiftState, std::int16_t, std::int16_t,
                            TDateTime date) { log.push_back("up " + DateText(date)); });
    QObject::connect(calendar, &TVkYearCal::OnClick, [&log](TObject*, TDateTime date) {
        log.push_back("click " + DateText(date));
    });
    QObject::connect(calendar, &TVkYearCal::OnDblClick, [&log](TObject*, TDateTime date) {
        log.push_back("dblclick " + DateText(date));
    });
    QObject::connect(calendar, &TVkYearCal::OnSelectRange,
                     [&log](TObject*, TDateTime first, TDateTime last) {
                         log.push_back("select " + DateText(first) + ".." + DateText(last));
                     });
}

// The look the demonstration window stores for its calendar: Arial at 11 pixels on silver,
// showing 1997.
inline void ApplyStoredLook(TVkYearCal& calendar) {
    TFont font;
    font.SetName("Arial");
    font.SetHeight(-11);
    font.SetColor(clWindowText);
    calendar.SetFont(&font);
    calendar.SetColor(clSilver);
    calendar.SetYear(1997);
}

// A calendar painted on the recording device, whose "8" measures 6 by 14: with the
// constructor's gaps and four columns its months are 150 wide and 120 high.
struct RecordedCalendar {
    RecordingDevice device{6, 14};
    TVkYearCal calendar;

    explicit RecordedCalendar(std::int16_t year = 1997) { calendar.SetYear(year); }

    void Paint() {
        device.Clear();
        ControlPrivate(calendar).PaintTo(device);
    }

    std::vector<RecordingDevice::Call> Texts() const {
        return device.CallsOf(RecordingDevice::Kind::TextOut);
    }

    // The texts month m drew: its title (one text, two with the year), the seven
    // weekday letters, then its day numbers.
    std::vector<RecordingDevice::Call> MonthTexts(int month) const {
        const auto texts = Texts();
        const size_t titles = calendar.DisplayYear() ? 2 : 1;
        size_t at = 0;
        for (int m = 1; m < month; ++m) {
            at += titles + 7 + DaysPerMonth[m];
        }
        const size_t count = titles + 7 + DaysPerMonth[month];
        return {texts.begin() + static_cast<std::ptrdiff_t>(at),
                texts.begin() + static_cast<std::ptrdiff_t>(at + count)};
    }

    RecordingDevice::Call DayText(int month, int day) const {
        const size_t titles = calendar.DisplayYear() ? 2 : 1;
        return MonthTexts(month)[titles + 7 + static_cast<size_t>(day - 1)];
    }
};

// A calendar on a shown window of the offscreen platform, with its size settled, and
// every reported error collected instead of shown.
struct ShownCalendar {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TVkYearCal* calendar = new TVkYearCal(window.get());
    std::vector<QString> errors;

    ShownCalendar() {
        ErrorReporting::SetReceiver([this](const QString& message) { errors.push_back(message); });
        window->resize(1000, 700);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        Settle();
    }
    ~ShownCalendar() { ErrorReporting::SetReceiver(nullptr); }

    void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // Makes the calendar look as the demonstration window stores it.
    void UseStoredLook() {
        ApplyStoredLook(*calendar);
        Settle();
    }

    QColor Pixel(int x, int y) const {
        const QPoint at = QPoint(x, y) - ControlPrivate(calendar).SurfaceOrigin();
        return ControlPrivate(calendar).Surface().pixelColor(at);
    }
};
