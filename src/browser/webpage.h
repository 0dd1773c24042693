#pragma once

#include <QWebEnginePage>

// Page hooks of the hidden browser: what the page may navigate to, the dialogs that silent mode
// swallows, the challenges it refuses, and the reports of our own isolated-world script.
class WebPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebPage)

public:
    explicit WebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }
    // The user sees the page and works on it: its dialogs show, silent or not.
    void setShownToUser(bool shown) { m_shownToUser = shown; }
    // The program itself leaves the page: the engine's question before leaving is answered yes.
    void setProgramLeaving(bool leaving) { m_programLeaving = leaving; }
    bool isProgramLeaving() const { return m_programLeaving; }

    static bool isNavigationAllowed(const QUrl &url);

signals:
    // Reports of our script, each with the id of the document it runs in. Only our script knows
    // the token they carry, so the page cannot raise them.
    void documentCreated(const QString &document);
    void documentReady(const QString &document);
    void linksChanged(const QString &document);
    // A frame of the page goes to a verification address.
    void verificationFrameRequested(const QUrl &frame);
    // The page asked for a new window, which was refused.
    void newWindowRefused();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    void installWatchScript();
    void denyRequests();
    bool dialogsShown() const { return !m_silent || m_shownToUser; }

    const QString m_token;
    bool m_silent = false;
    bool m_shownToUser = false;
    bool m_programLeaving = false;
};
