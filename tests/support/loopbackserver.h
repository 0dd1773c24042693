#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the engine tests: fixed pages by path, and pages that
// stall or reset the connection. Lives on the thread that runs the event loop; nothing reaches it
// from outside this machine.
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
    };

    explicit LoopbackServer(QObject *parent = nullptr);
    ~LoopbackServer() override;

    // "127.0.0.1:port": what the program takes as its search host.
    QString host() const;
    QByteArray baseUrl() const;

    // path without its query; unknown paths answer 404.
    void setPage(const QByteArray &path, const Page &page);
    void setPage(const QByteArray &path, const QByteArray &html) { setPage(path, Page{html}); }

    // Request targets (path and query) in arrival order.
    QList<QByteArray> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requested(const QByteArray &target);

private:
    void handleConnection();
    void handleReadable(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QHash<QByteArray, Page> m_pages;
    QList<QByteArray> m_requests;
};
