#include "Journey.h"

#include "PharmacyData.h"
#include "PharmacyIds.h"
#include "ProductsView.h"

#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace pharmacy {

namespace {

constexpr int kTickMs = 50;
constexpr int kDeadlineMs = 60000;
constexpr int kExitStuck = 3;

struct Step {
    const char* name;
    std::function<bool()> ready; // what the step waits for on the screen
    std::function<void()> act;   // what the person does then
};

struct Run {
    std::vector<Step> steps;
    size_t next = 0;
    QElapsedTimer clock;
};

std::unique_ptr<Run> g_run;
bool g_finished = true;

CWnd* WndOf(QWidget* widget)
{
    return widget ? CWnd::FromWidget(widget) : nullptr;
}

// The widget the keys go to: the open popup's focus, the modal window's, the application's.
QWidget* KeyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    CWnd* frame = CTVSession::m_pTVMainWnd;
    if (!frame)
        return nullptr;
    QWidget* window = frame->GetWidget();
    return window && window->focusWidget() ? window->focusWidget() : window;
}

void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    QPointer<QWidget> target = KeyTarget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void Type(const QString& text)
{
    for (const QChar c : text)
        Press(c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// The modal dialog that shows control `id`; null when none does.
CWnd* ModalWith(UINT id)
{
    CWnd* modal = WndOf(QApplication::activeModalWidget());
    return modal && modal->GetDlgItem(id) ? modal : nullptr;
}

CPharmacyFrame* Frame()
{
    return dynamic_cast<CPharmacyFrame*>(CTVSession::m_pTVMainWnd);
}


CXListCtrl* ProductsList()
{
    CPharmacyFrame* frame = Frame();
    CProductsView* view = frame ? frame->Products() : nullptr;
    return view && view->m_List.GetSafeHwnd() && view->m_List.GetItemCount() > 0 ? &view->m_List : nullptr;
}

QString RowText(CListCtrl& list, int row)
{
    QStringList cells;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        cells << list.GetItemText(row, column).qt();
    return cells.join(QStringLiteral(" | "));
}

QString MenuTitles(CMenu* menu)
{
    QStringList titles;
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        titles << text.qt().remove(u'&');
    }
    return titles.join(QStringLiteral(" | "));
}

// Start, log in, choose the company, open the products list.
std::vector<Step> EditPriceJourney()
{
    const QString password = qEnvironmentVariable(kPasswordVariable);
    return {
        {"the login dialog", [] { return ModalWith(IDC_LOGIN_USER) != nullptr; },
         [password] {
             CWnd* dialog = ModalWith(IDC_LOGIN_USER);
             Say(QStringLiteral("login dialog"));
             dialog->GetDlgItem(IDC_LOGIN_USER)->SetFocus();
             Type(QString::fromUtf8(kUserName));
             Press(Qt::Key_Tab);
             Type(password);
             Press(Qt::Key_Return);
         }},
        {"the company list", [] { return ModalWith(IDC_ETAIREIES_LIST) != nullptr; },
         [] {
             CWnd* dialog = ModalWith(IDC_ETAIREIES_LIST);
             CString caption;
             dialog->GetWindowText(caption);
             Say(QStringLiteral("company dialog \"%1\"").arg(caption.qt()));
             auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(IDC_ETAIREIES_LIST));
             for (int row = 0; list && row < list->GetItemCount(); ++row)
                 Say(QStringLiteral("company: ") + RowText(*list, row));
             dialog->GetDlgItem(IDC_ETAIREIES_LIST)->SetFocus();
             Press(Qt::Key_Return);
         }},
        {"the main window", [] { return Frame() && Frame()->IsWindowVisible(); },
         [] {
             CPharmacyFrame* frame = Frame();
             CString title;
             frame->GetWindowText(title);
             Say(QStringLiteral("main window \"%1\"").arg(title.qt()));
             Say(QStringLiteral("menu: ") + MenuTitles(frame->GetMenu()));
             Say(QStringLiteral("user %1 in company %2").arg(CTVSession::m_strUserName.qt(), CTVSession::m_recEtaireia.Kodikos.qt()));
             frame->PostMessage(WM_COMMAND, ID_PHARMACY_PRODUCTS, 0);
         }},
        {"the products list", [] { return ProductsList() != nullptr; },
         [] {
             CXListCtrl& list = *ProductsList();
             CString title;
             list.GetParent()->GetParent()->GetWindowText(title);
             Say(QStringLiteral("list \"%1\": %2 rows on page %3 of %4")
                     .arg(title.qt())
                     .arg(list.GetItemCount())
                     .arg(list.m_nCurPage + 1)
                     .arg(list.m_nPageCount));
             for (int row = 0; row < 3; ++row)
                 Say(QStringLiteral("row: ") + RowText(list, row));
             Say(QStringLiteral("closing the main window"));
             Frame()->PostMessage(WM_COMMAND, ID_PHARMACY_EXIT, 0);
         }},
    };
}

void Tick()
{
    if (!g_run)
        return;
    if (g_run->next >= g_run->steps.size()) {
        g_finished = true;
        g_run.reset();
        return;
    }
    QTimer::singleShot(kTickMs, &Tick);
    Step& step = g_run->steps[g_run->next];
    if (!step.ready()) {
        if (g_run->clock.elapsed() > kDeadlineMs) {
            Say(QStringLiteral("stuck at: %1").arg(QString::fromUtf8(step.name)));
            std::fflush(stdout);
            std::_Exit(kExitStuck);
        }
        return;
    }
    ++g_run->next;
    g_run->clock.restart();
    g_finished = g_run->next == g_run->steps.size();
    step.act();
}

} // namespace

QStringList JourneyNames()
{
    return {QStringLiteral("start")};
}

bool StartJourney(const QString& name, QString* error)
{
    if (name != QStringLiteral("start")) {
        *error = QStringLiteral("no journey \"%1\" (known: %2)").arg(name, JourneyNames().join(QStringLiteral(", ")));
        return false;
    }
    g_run = std::make_unique<Run>();
    g_run->steps = EditPriceJourney();
    g_run->clock.start();
    g_finished = false;
    QTimer::singleShot(kTickMs, &Tick);
    return true;
}

int JourneyResult()
{
    return g_finished ? 0 : kExitStuck;
}

void Say(const QString& line)
{
    std::printf("seen: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace pharmacy
