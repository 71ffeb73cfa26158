#pragma once

#include <QObject>
#include <QStringList>

// The published interface of a control: its properties from the library's base control
// on, in their published order. A property's default, where it has one, is declared
// with Q_CLASSINFO("Default.<name>", "<value>").
QStringList PublishedProperties(const QObject& object);

// The published properties a form description stores for the object as it stands:
// those whose stored condition holds and whose value differs from its default.
QStringList StoredProperties(const QObject& object);
