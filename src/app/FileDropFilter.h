#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

// Makes a widget accept dropped files of the named file types only (every
// entry local and of one of the types). With a handler it also takes the
// drop itself and hands over the local paths in drag order; without one the
// widget's own drop handling runs.
class FileDropFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QStringList& paths)>;

    FileDropFilter(QWidget* target, const QStringList& typeNames, Handler onDrop = {});

    const QStringList& acceptedTypes() const { return m_types; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_types;
    Handler m_onDrop;
};
