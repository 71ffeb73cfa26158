/*
 * Lists and filters a control's published properties through Qt's meta-object data.
 * ForEachPublished walks them in meta-object order; PublishedProperties takes every name, while
 * StoredProperties drops a property when its stored condition fails or its value equals the
 * default declared in class info.
 */
#include "PublishedProperties.h"

#include <QMetaClassInfo>
#include <QMetaProperty>

#include "GraphicControl_p.h"

namespace {

template <typename Visit>
void ForEachPublished(const QObject& object, Visit&& visit) {
    const QMetaObject* meta = object.metaObject();
    // Starts at the first property the base control declares itself, so the ones declared by the
    // classes above it are left out.
    const int first = TGraphicControl::staticMetaObject.propertyOffset();
    for (int i = first; i < meta->propertyCount(); ++i) {
        visit(meta->property(i));
    }
}

}  // namespace

QStringList PublishedProperties(const QObject& object) {
    QStringList names;
    ForEachPublished(object, [&](const QMetaProperty& property) {
        names << QString::fromLatin1(property.name());
    });
    return names;
}

QStringList StoredProperties(const QObject& object) {
    const QMetaObject* meta = object.metaObject();
    QStringList names;
    ForEachPublished(object, [&](const QMetaProperty& property) {
        const auto* control = qobject_cast<const TGraphicControl*>(&object);
        if (control != nullptr &&
            !TGraphicControlPrivate::Of(*control).IsPropertyStored(property.name())) {
            return;
        }
        const QByteArray key = QByteArray("Default.") + property.name();
        // The lookup also searches base classes, so a default declared on an ancestor applies.
        const int info = meta->indexOfClassInfo(key.constData());
        if (info >= 0) {
            const QVariant value = property.read(&object);
            // The default is text converted to the value's type; when the conversion fails, the
            // property is kept. For example, "64" becomes 64 for an int property whose value is
            // 64, and the property is dropped.
            QVariant byDefault = QString::fromLatin1(meta->classInfo(info).value());
            if (byDefault.convert(value.metaType()) && byDefault == value) {
                return;
            }
        }
        names << QString::fromLatin1(property.name());
    });
    return names;
}
