#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on a loopback address for the engine tests: fixed pages by path, pages
// made per request, and pages that stall or reset the connection. Lives on the thread that runs
// the event loop; nothing reaches it from outside this machine.
class LoopbackServer final : public QObject
{
    Q_OBJECT

public:
    enum class Behaviour {
        Respond,      // the whole response at once
        Stall,        // headers and the body, but the connection never completes
        StallHeaders, // nothing at all is sent
        Reset,        // the connection is dropped on arrival
    };
    struct Page
    {
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        int status = 200;
        Behaviour behaviour = Behaviour::Respond;
        // Further header lines, each ending in CR LF.
        QByteArray headers = {};
        // The answer leaves this long after the request came.
        int delayMs = 0;
        // The body leaves in this many parts, one each partIntervalMs: a page that streams in.
        int parts = 1;
        int partIntervalMs = 0;
    };
    struct Request
    {
        QByteArray target; // path and query
        QByteArray head;   // request line and headers
        QByteArray header(const QByteArray &name) const;
    };
    using Handler = std::function<Page(const Request &request)>;

    // 127.0.0.1 unless told; another loopback address (127.0.0.2) stands for another host. A server
    // given a name goes by it ("login.taobao.com:port"); the test tells the engine to send that name
    // to address (--host-resolver-rules).
    explicit LoopbackServer(QObject *parent = nullptr, const QHostAddress &address = QHostAddress::LocalHost,
                            const QString &name = {});
    ~LoopbackServer() override;

    // "127.0.0.1:port" (or its name and port): what the program takes as its search host.
    QString host() const;
    QByteArray baseUrl() const;

    // path without its query; unknown paths answer 404.
    void setPage(const QByteArray &path, const Page &page);
    void setPage(const QByteArray &path, const QByteArray &html) { setPage(path, Page{html}); }
    void setHandler(const QByteArray &path, Handler handler);

    // A redirect to location.
    static Page redirect(const QByteArray &location, const QByteArray &headers = {});

    // Request targets (path and query) in arrival order, and the whole requests.
    QList<QByteArray> requests() const { return m_requests; }
    QList<Request> fullRequests() const { return m_fullRequests; }
    void clearRequests()
    {
        m_requests.clear();
        m_fullRequests.clear();
    }

signals:
    void requested(const QByteArray &target);
    // The client closed the connection whose last request was target.
    void connectionClosed(const QByteArray &target);

private:
    void handleConnection();
    void handleReadable(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QHostAddress m_address;
    QString m_name;
    QHash<QByteArray, Page> m_pages;
    QHash<QByteArray, Handler> m_handlers;
    QList<QByteArray> m_requests;
    QList<Request> m_fullRequests;
};
