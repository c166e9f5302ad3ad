// A stand-in for the user at message boxes in the GUI tests: a timer finds
// the modal box and presses a button as the user would.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <utility>

struct Asked {
    QString title;
    QString text;
    QWidget* parent = nullptr;
    bool defaultIsNo = false;
};

// Presses the given buttons, one per message box, in order; records what
// each box asked. After ten seconds it closes whatever box is open, so a
// question too many fails the test instead of hanging it.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers) : _answers(std::move(answers))
    {
        connect(&_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        _timer.start(10);
        _deadline.start();
    }

    QList<Asked> asked;

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A new box may reuse the address of the one just answered; the
        // guarded pointer tells them apart.
        if (!box || (box == _last && _deadline.elapsed() <= 10000))
            return;
        _last = box;
        if (_answers.isEmpty() || _deadline.elapsed() > 10000) {
            asked << Asked{box->windowTitle(), box->text(), box->parentWidget(), false};
            box->reject();
            return;
        }
        Asked a;
        a.title = box->windowTitle();
        a.text = box->text();
        a.parent = box->parentWidget();
        a.defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        asked << a;
        QAbstractButton* button = box->button(_answers.takeFirst());
        if (button)
            button->click();
        else
            box->reject();
    }

    QList<QMessageBox::StandardButton> _answers;
    QTimer _timer;
    QElapsedTimer _deadline;
    QPointer<QMessageBox> _last;
};
