"""The calendar from Python, through the PyQt6 bindings: the module `yearcal`."""

import datetime
import os
import subprocess
import sys
import tempfile
import unittest

from PyQt6.QtCore import QCoreApplication, QEvent, QPoint, Qt
from PyQt6.QtGui import QImage, QPainter
from PyQt6.QtTest import QSignalSpy, QTest
from PyQt6.QtWidgets import QApplication, QLabel, QVBoxLayout, QWidget

import yearcal
from yearcal import TVkYearCal

app = QApplication.instance() or QApplication(sys.argv)


def delete_now(widget):
    """Deletes the widget's C++ object as Qt's event loop would."""
    widget.deleteLater()
    QCoreApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)


class WidgetTest(unittest.TestCase):
    def setUp(self):
        self.window = QWidget()
        layout = QVBoxLayout(self.window)
        self.calendar = TVkYearCal(self.window)
        layout.addWidget(self.calendar)
        layout.addWidget(QLabel("clicked day"))

    def tearDown(self):
        delete_now(self.window)

    def test_is_a_pyqt6_widget_sized_by_its_layout(self):
        self.assertIsInstance(self.calendar, QWidget)
        self.assertIs(self.calendar.parentWidget(), self.window)
        self.window.show()
        self.assertTrue(QTest.qWaitForWindowExposed(self.window))
        self.assertEqual(self.calendar.size(), self.calendar.sizeHint())
        self.assertEqual(self.calendar.Width(), self.calendar.sizeHint().width())

    def test_a_click_through_qtest_fires_on_click_with_its_day(self):
        received, downs = [], []
        self.calendar.OnClick.connect(lambda sender, date: received.append((sender, date)))
        self.calendar.OnMouseDown.connect(lambda *arguments: downs.append(arguments))
        self.window.show()
        self.assertTrue(QTest.qWaitForWindowExposed(self.window))
        for month, day in ((3, 15), (12, 31), (1, 1)):
            rect = self.calendar.DayRect(month, day)
            self.assertFalse(rect.isEmpty())
            QTest.mouseClick(self.calendar, Qt.MouseButton.LeftButton,
                             Qt.KeyboardModifier.ShiftModifier, rect.center())
            sender, date = received[-1]
            self.assertIs(sender, self.calendar)
            self.assertEqual(yearcal.to_date(date), datetime.date(1996, month, day))
            self.assertEqual(self.calendar.SelectedDate(), date)
            _, button, shift, x, y, down_date = downs[-1]
            self.assertEqual(button, yearcal.TMouseButton.mbLeft)
            self.assertEqual(shift, yearcal.TShiftStateMember.ssShift | yearcal.TShiftStateMember.ssLeft)
            self.assertEqual((x, y, down_date), (rect.center().x(), rect.center().y(), date))
        self.assertEqual(len(received), 3)

    def test_a_python_subclass_overrides_mouse_events_and_reaches_the_calendar(self):
        class Counting(TVkYearCal):
            presses = 0

            def mousePressEvent(self, event):
                self.presses += 1
                super().mousePressEvent(event)

        calendar = Counting(self.window)
        clicks = QSignalSpy(calendar.OnClick)
        self.window.layout().addWidget(calendar)
        self.window.show()
        self.assertTrue(QTest.qWaitForWindowExposed(self.window))
        QTest.mouseClick(calendar, Qt.MouseButton.LeftButton, Qt.KeyboardModifier.NoModifier,
                         calendar.DayRect(7, 4).center())
        self.assertEqual(calendar.presses, 1)
        self.assertEqual([yearcal.to_date(date) for _, date in clicks],
                         [datetime.date(1996, 7, 4)])


class PropertyTest(unittest.TestCase):
    def setUp(self):
        self.calendar = TVkYearCal()

    def tearDown(self):
        delete_now(self.calendar)

    def test_properties_both_ways(self):
        # (name, a value to write, the setter, the getter)
        cases = [
            ("Year", 2027, "SetYear", "Year"),
            ("NumColumns", 6, "SetNumColumns", "NumColumns"),
            ("MonthColor", yearcal.clMaroon, "SetMonthColor", "MonthColor"),
            ("Lines", False, "SetLines", "Lines"),
            ("Locale", "de_DE", "SetLocale", "Locale"),
            ("FirstDayOfWeek", 2, "SetFirstDayOfWeek", "FirstDayOfWeek"),
            ("MinDate", yearcal.EncodeDate(2027, 2, 1), "SetMinDate", "MinDate"),
            ("MarkStyle", TVkYearCal.TMarkStyle.Underline, "SetMarkStyle", "MarkStyle"),
            ("SelectionMode", TVkYearCal.TSelectionMode.Range, "SetSelectionMode",
             "SelectionMode"),
            ("FirstMonth", 9, "SetFirstMonth", "FirstMonth"),
        ]
        for name, value, setter, getter in cases:
            with self.subTest(name):
                calendar = TVkYearCal()
                getattr(calendar, setter)(value)
                self.assertEqual(getattr(calendar, getter)(), value)
                self.assertEqual(calendar.property(name), value)
                other = TVkYearCal()
                self.assertTrue(other.setProperty(name, value))
                self.assertEqual(getattr(other, getter)(), value)

    def test_change_signals_carry_the_new_value(self):
        years = QSignalSpy(self.calendar.YearChanged)
        styles = QSignalSpy(self.calendar.MarkStyleChanged)
        self.calendar.SetYear(2030)
        self.calendar.SetMarkStyle(TVkYearCal.TMarkStyle.Stripes)
        self.calendar.SetMarkStyle(TVkYearCal.TMarkStyle.Fill)
        self.assertEqual([list(args) for args in years], [[2030]])
        self.assertEqual([args[0] for args in styles],
                         [TVkYearCal.TMarkStyle.Stripes, TVkYearCal.TMarkStyle.Fill])

    def test_font_is_the_calendars_own(self):
        font = self.calendar.Font()
        font.SetName("Liberation Serif")
        font.SetHeight(-20)
        font.SetStyle(yearcal.TFontStyle.fsBold | yearcal.TFontStyle.fsItalic)
        font.SetColor(yearcal.clNavy)
        again = self.calendar.Font()
        self.assertEqual((again.Name(), again.Height(), again.Style(), again.Color()),
                         ("Liberation Serif", -20, 3, yearcal.clNavy))
        self.assertEqual(self.calendar.sizeHint(), self.calendar.PaintToImage().size())
        other = yearcal.TFont()
        other.SetSize(12)
        self.calendar.SetFont(other)
        self.assertEqual(self.calendar.Font().Size(), 12)

    def test_dates_as_floats_or_datetime_dates(self):
        self.assertEqual(yearcal.EncodeDate(1, 1, 1), 1.0)
        self.assertEqual(yearcal.DecodeDate(yearcal.EncodeDate(2027, 3, 10)), (2027, 3, 10))
        self.assertEqual(yearcal.DecodeDate(0), (0, 0, 0))
        self.assertEqual(yearcal.from_date(datetime.date(9999, 12, 31)),
                         yearcal.EncodeDate(9999, 12, 31))
        self.assertEqual(yearcal.to_date(yearcal.EncodeDate(2024, 2, 29)),
                         datetime.date(2024, 2, 29))
        self.calendar.SetYear(2027)
        self.calendar.SetSelectionMode(TVkYearCal.TSelectionMode.Range)
        self.calendar.SetSelectedRange(datetime.date(2027, 8, 13), yearcal.EncodeDate(2027, 8, 2))
        self.assertEqual(self.calendar.SelectedRange(),
                         (yearcal.EncodeDate(2027, 8, 2), yearcal.EncodeDate(2027, 8, 13)))
        self.assertEqual(self.calendar.ShownDays(),
                         (yearcal.EncodeDate(2027, 1, 1), yearcal.EncodeDate(2027, 12, 31)))
        self.calendar.Repaint()
        self.assertEqual(self.calendar.DayRect(datetime.date(2027, 5, 20)),
                         self.calendar.DayRect(5, 20))

    def test_marks(self):
        trip = TVkYearCal.TDayMark(datetime.date(2027, 3, 1), yearcal.EncodeDate(2027, 3, 5),
                                   yearcal.clYellow, "Trip", "Lisbon")
        self.assertTrue(self.calendar.MarkDays(datetime.date(2027, 3, 4),
                                               datetime.date(2027, 3, 9), yearcal.clAqua,
                                               name="Course"))
        self.assertEqual(self.calendar.SetMarks([trip, *self.calendar.Marks()]), 2)
        self.assertEqual([mark.Name for mark in self.calendar.MarksOn(datetime.date(2027, 3, 4))],
                         ["Trip", "Course"])
        self.assertEqual(self.calendar.Marks()[0], trip)
        self.assertEqual(self.calendar.MarksOn(datetime.date(2027, 3, 10)), [])
        self.calendar.ClearMarks()
        self.assertEqual(self.calendar.Marks(), [])


class PictureTest(unittest.TestCase):
    def test_paint_to_image_equals_the_calendar_painted_from_cpp(self):
        calendar = TVkYearCal()
        calendar.SetYear(2027)
        calendar.SetNumColumns(3)
        calendar.SetWeekNumbers(True)
        calendar.SetToday(datetime.date(2027, 6, 15))
        calendar.MarkDays(datetime.date(2027, 3, 1), datetime.date(2027, 3, 5), yearcal.clYellow,
                          "Trip")
        calendar.MarkDays(datetime.date(2027, 3, 4), datetime.date(2027, 3, 9), yearcal.clAqua,
                          "Course")
        calendar.SetMarkStyle(TVkYearCal.TMarkStyle.Stripes)
        calendar.SetSelectionMode(TVkYearCal.TSelectionMode.Range)
        calendar.SetSelectedRange(datetime.date(2027, 8, 2), datetime.date(2027, 8, 13))
        calendar.Font().SetHeight(-13)
        with tempfile.TemporaryDirectory() as work:
            reference = os.path.join(work, "reference.png")
            subprocess.run([os.environ["YEARCAL_REFERENCE_PAINT"], reference], check=True)
            expected = QImage(reference)
        painted = calendar.PaintToImage()
        self.assertFalse(expected.isNull())
        self.assertEqual(painted.size(), expected.size())
        self.assertEqual(painted.convertToFormat(expected.format()), expected)
        # PaintTo with a PyQt6 painter draws the same calendar.
        drawn = QImage(painted.size(), QImage.Format.Format_ARGB32)
        drawn.fill(0)
        painter = QPainter(drawn)
        calendar.PaintTo(painter)
        painter.end()
        self.assertEqual(drawn.pixelColor(calendar.DayRect(3, 2).center()),
                         painted.pixelColor(calendar.DayRect(3, 2).center()))


class BadInputTest(unittest.TestCase):
    def test_wrong_types_raise_type_error(self):
        calendar = TVkYearCal()
        calls = [
            lambda: calendar.SetYear("2027"),
            lambda: calendar.SetNumColumns(3.5),
            lambda: calendar.MarkDays("2027-03-01", 2.0, 0),
            lambda: calendar.SetMarks([(1.0, 2.0, 0)]),
            lambda: calendar.SetMarkStyle(1),
            lambda: calendar.SetFont("Arial"),
            lambda: yearcal.from_date(5.0),
            lambda: TVkYearCal("parent"),
            # A mouse event's button and keys are one byte each.
            lambda: calendar.OnMouseDown.emit(calendar, 7, 0, 1, 1, 5.0),
            lambda: calendar.OnMouseDown.emit(calendar, yearcal.TMouseButton.mbLeft, 300, 1, 1,
                                              5.0),
        ]
        for index, call in enumerate(calls):
            with self.subTest(index):
                self.assertRaises(TypeError, call)

    def test_numbers_beyond_an_arguments_width_raise_overflow_error(self):
        calendar = TVkYearCal()
        for call in (lambda: calendar.SetYear(40000), lambda: calendar.SetNumColumns(256),
                     lambda: calendar.SetVertDayGap(-1)):
            self.assertRaises(OverflowError, call)
        self.assertEqual((calendar.Year(), calendar.NumColumns()), (1996, 4))

    def test_refused_values_are_dropped(self):
        calendar = TVkYearCal()
        state = lambda: (calendar.NumColumns(), calendar.HorzDayGap(), calendar.FirstMonth(),
                         calendar.MinDate(), calendar.SelectedRange())
        before = state()
        calendar.SetNumColumns(5)
        calendar.SetHorzDayGap(0)
        calendar.SetFirstMonth(13)
        calendar.SetMinDate(-3)
        calendar.SetSelectedRange(0.5, 10.0 ** 7)
        self.assertEqual(state(), before)
        self.assertFalse(calendar.MarkDays(float("nan"), 3.0, yearcal.clRed))
        self.assertFalse(calendar.MarkDays(10.0 ** 30, 3.0, yearcal.clRed))
        self.assertEqual(calendar.SetMarks([TVkYearCal.TDayMark(0.0, 3.0, 0)]), 0)
        self.assertEqual(calendar.Marks(), [])

    def test_date_errors_raise_econvert_error(self):
        self.assertRaises(yearcal.EConvertError, yearcal.EncodeDate, 2027, 2, 29)
        self.assertTrue(issubclass(yearcal.EConvertError, ValueError))
        self.assertRaises(ValueError, yearcal.to_date, 0.0)
        calendar = TVkYearCal()
        calendar.SetYear(10000)
        self.assertRaises(yearcal.EConvertError, calendar.PaintToImage)

    def test_a_deleted_calendar_raises_runtime_error(self):
        window = QWidget()
        calendar = TVkYearCal(window)
        font = calendar.Font()
        delete_now(window)
        self.assertRaises(RuntimeError, calendar.Year)
        self.assertRaises(RuntimeError, calendar.PaintToImage)
        self.assertRaises(RuntimeError, font.Height)
        self.assertRaises(RuntimeError, TVkYearCal().SetFont, font)


if __name__ == "__main__":
    unittest.main()
