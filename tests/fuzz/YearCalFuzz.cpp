// Drives a calendar with arbitrary sequences of property writes, font changes, paints and
// mouse presses at any 16-bit coordinates. Every press that the metrics can place must
// name a day of the calendar's Year, in the month under the point, or fail with the date
// conversion error because Year cannot be encoded; nothing may crash.
#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "ErrorReporting.h"
#include "RecordingDevice.h"
#include "YearCal.h"

namespace {

class FuzzedCalendar : public TVkYearCal {
public:
    using TVkYearCal::Click;
    using TVkYearCal::DblClick;
    using TVkYearCal::MouseDown;
    using TVkYearCal::MouseUp;
    using TVkYearCal::TVkYearCal;
};

// Takes values from the front of the input, zeros once it runs out, so that hand-made
// seeds read as plain sequences of operations.
class Input {
public:
    Input(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return size_ == 0; }
    template <typename T>
    T Take() {
        T value{};
        const size_t n = std::min(sizeof(T), size_);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

private:
    const std::uint8_t* data_;
    size_t size_;
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "yearcal-fuzz: %s\n", what);
    std::abort();
}

QWidget* g_window = nullptr;
std::vector<QString>* g_errors = nullptr;

bool Encodable(std::int16_t year) {
    return year >= 1 && year <= 9999;
}

// A press as the platform makes it, checked against the hit test's promise.
void Press(FuzzedCalendar& calendar, std::optional<TDateTime>& reported, TMouseButton button,
           TShiftState shift, std::int16_t x, std::int16_t y) {
    const std::optional<YearCalGeometry::Cell> cell = calendar.Geometry().CellAt(x, y);
    const TDateTime before = calendar.SelectedDate();
    reported.reset();
    try {
        calendar.MouseDown(button, shift, x, y);
    } catch (const EConvertError&) {
        if (!cell || Encodable(calendar.Year())) {
            Fail("date conversion error from a press that should have named a day");
        }
        if (calendar.SelectedDate() != before) {
            Fail("a failed press changed SelectedDate");
        }
        return;
    }
    if (!cell) {
        if (reported) {
            Fail("a press was placed although the metrics cannot place it");
        }
        return;
    }
    if (!Encodable(calendar.Year())) {
        Fail("a press in a year that cannot be encoded named a day");
    }
    if (!reported || *reported != calendar.SelectedDate()) {
        Fail("a placeable press did not report its date");
    }
    std::uint16_t year, month, day;
    DecodeDate(*reported, year, month, day);
    if (year != static_cast<std::uint16_t>(calendar.Year()) || month != cell->Month || day < 1 ||
        day > DaysInMonth(year, month)) {
        Fail("a press named a day outside Year or outside the month under the point");
    }
}

void Run(Input& in) {
    const std::uint8_t setup = in.Take<std::uint8_t>();
    const bool onSurface = (setup & 1) != 0;
    RecordingDevice recording(in.Take<std::int16_t>(), in.Take<std::int16_t>());
    auto calendar = std::make_unique<FuzzedCalendar>(onSurface ? g_window : nullptr);
    if (!onSurface) {
        calendar->SetDeviceOverride(&recording);
    }
    std::optional<TDateTime> reported;
    QObject::connect(calendar.get(), &TVkYearCal::OnMouseDown,
                     [&](TObject*, TMouseButton, TShiftState, std::int16_t, std::int16_t,
                         TDateTime date) { reported = date; });
    // A click handler that changes the layout between a press and its release.
    if ((setup & 2) != 0) {
        const std::uint8_t columns = in.Take<std::uint8_t>();
        FuzzedCalendar* target = calendar.get();
        QObject::connect(target, &TVkYearCal::OnClick, [target, columns](TObject*, TDateTime) {
            target->SetNumColumns(columns);
        });
    }
    if ((setup & 4) != 0) {
        QObject::connect(calendar.get(), &TVkYearCal::OnDblClick, [](TObject*, TDateTime) {});
    }

    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        FuzzedCalendar& c = *calendar;
        switch (in.Take<std::uint8_t>() % 16) {
            case 0:
                c.SetYear(in.Take<std::int16_t>());
                break;
            case 1:
                c.SetNumColumns(in.Take<std::uint8_t>());
                break;
            case 2:
                c.SetVertDayGap(in.Take<std::uint8_t>());
                break;
            case 3:
                c.SetHorzDayGap(in.Take<std::uint8_t>());
                break;
            case 4:
                c.SetVertMonthGap(in.Take<std::uint8_t>());
                break;
            case 5:
                c.SetHorzMonthGap(in.Take<std::uint8_t>());
                break;
            case 6: {
                const std::uint8_t which = in.Take<std::uint8_t>();
                const TColor color = in.Take<std::int32_t>();
                switch (which % 6) {
                    case 0:
                        c.SetMonthColor(color);
                        break;
                    case 1:
                        c.SetSundayColor(color);
                        break;
                    case 2:
                        c.SetWeekColor(color);
                        break;
                    case 3:
                        c.SetCurDayColor(color);
                        break;
                    case 4:
                        c.SetLineColor(color);
                        break;
                    default:
                        c.SetColor(color);
                        break;
                }
                break;
            }
            case 7:
                c.SetLines(in.Take<std::uint8_t>() & 1);
                break;
            case 8:
                c.SetDisplayYear(in.Take<std::uint8_t>() & 1);
                break;
            case 9:
                c.Font()->SetHeight(in.Take<std::int32_t>());
                c.Repaint();
                break;
            case 10:
                c.Font()->SetSize(in.Take<std::int16_t>());
                c.Font()->SetStyle(in.Take<std::uint8_t>() & 0x0F);
                c.Repaint();
                break;
            case 11:
                c.Repaint();
                break;
            case 12: {
                const auto button = static_cast<TMouseButton>(in.Take<std::uint8_t>() % 3);
                Press(c, reported, button, 0, in.Take<std::int16_t>(), in.Take<std::int16_t>());
                break;
            }
            case 13: {
                // A release as the platform makes it: a left release inside the control
                // clicks first.
                const auto button = static_cast<TMouseButton>(in.Take<std::uint8_t>() % 3);
                const std::int16_t x = in.Take<std::int16_t>();
                const std::int16_t y = in.Take<std::int16_t>();
                if (button == mbLeft && x >= 0 && x < c.Width() && y >= 0 && y < c.Height()) {
                    c.Click();
                }
                c.MouseUp(button, 0, x, y);
                break;
            }
            case 14: {
                // The second press of a double click.
                const std::int16_t x = in.Take<std::int16_t>();
                const std::int16_t y = in.Take<std::int16_t>();
                c.DblClick();
                Press(c, reported, mbLeft, ssDouble, x, y);
                break;
            }
            default:
                QCoreApplication::processEvents();
                break;
        }
    }
    QCoreApplication::processEvents();
    for (const QString& message : *g_errors) {
        if (message != QString::fromUtf8(EConvertError::kInvalidDateMessage)) {
            std::fprintf(stderr, "reported: %s\n", qPrintable(message));
            Fail("an error other than the date conversion error was reported");
        }
    }
    g_errors->clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's teardown at exit runs after pieces it relies on are gone.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    static std::vector<QString> errors;
    g_errors = &errors;
    ErrorReporting::SetReceiver([](const QString& message) { g_errors->push_back(message); });
    // A window of ordinary size: the real surface covers only the calendar's visible part.
    g_window = new QWidget;
    g_window->resize(800, 600);
    g_window->show();
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    Input in(data, size);
    Run(in);
    return 0;
}
