#!/usr/bin/env python3
"""A small PyQt6 program with the year calendar: the calendar in a layout, a label that
shows the day last clicked, and a mark.

Run it with the installed module on the path, for example:

    PYTHONPATH=/opt/yearcal/lib/python3/dist-packages python3 calendar_window.py
"""

import argparse
import datetime
import sys

from PyQt6.QtCore import QTimer
from PyQt6.QtWidgets import QApplication, QLabel, QVBoxLayout, QWidget

import yearcal
from yearcal import TVkYearCal


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quit-after", type=int, metavar="MS",
                        help="close the window after this many milliseconds")
    options = parser.parse_args()

    app = QApplication(sys.argv)
    window = QWidget()
    window.setWindowTitle("Year calendar")
    layout = QVBoxLayout(window)

    calendar = TVkYearCal()
    calendar.SetYear(2027)
    calendar.SetDayHints(True)
    calendar.MarkDays(datetime.date(2027, 7, 12), datetime.date(2027, 7, 23), yearcal.clYellow,
                      "Summer school", "Room 4")
    layout.addWidget(calendar)

    label = QLabel("Click a day")
    layout.addWidget(label)

    def show_day(sender, date):
        day = yearcal.to_date(date)
        marks = ", ".join(mark.Name for mark in calendar.MarksOn(date))
        label.setText(day.strftime("%A, %d %B %Y") + (f": {marks}" if marks else ""))

    calendar.OnClick.connect(show_day)

    window.show()
    if options.quit_after is not None:
        QTimer.singleShot(options.quit_after, app.quit)
    status = app.exec()
    print(f"calendar {calendar.Year()} shown at {calendar.width()}x{calendar.height()}")
    return status


if __name__ == "__main__":
    sys.exit(main())
