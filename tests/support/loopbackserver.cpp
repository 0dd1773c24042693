/*
 * Answers HTTP requests on a loopback port with canned pages, or pages computed by a handler, and
 * can delay, split, stall or cut the answer. Pages and handlers are registered by path; each new
 * connection is wired to a reader that takes request heads from its buffer, records and announces
 * them, then looks up the page and writes it as its behaviour asks. Unfinished input and the
 * latest target stay as properties on the socket, so connections don't mix.
 */
#include "loopbackserver.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

QByteArray LoopbackServer::Request::header(const QByteArray &name) const
{
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

LoopbackServer::LoopbackServer(QObject *parent, const QHostAddress &address, const QString &name)
    : QObject(parent), m_server(new QTcpServer(this)), m_address(address), m_name(name)
{
    // Port 0 lets the system pick a free port, so host() must be asked for the real one.
    if (!address.isLoopback() || !m_server->listen(address, 0)) {
        qFatal("loopback server: cannot listen on %s", qPrintable(address.toString()));
    }
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackServer::handleConnection);
}

LoopbackServer::~LoopbackServer() = default;

QString LoopbackServer::host() const
{
    return QStringLiteral("%1:%2").arg(m_name.isEmpty() ? m_address.toString() : m_name).arg(m_server->serverPort());
}

QByteArray LoopbackServer::baseUrl() const
{
    return "http://" + host().toLatin1();
}

void LoopbackServer::setPage(const QByteArray &path, const Page &page)
{
    m_pages.insert(path, page);
}

void LoopbackServer::setHandler(const QByteArray &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

LoopbackServer::Page LoopbackServer::redirect(const QByteArray &location, const QByteArray &headers)
{
    // The extra headers go straight before Content-Length in the response, so each must end with
    // its own line break.
    return Page{"", "text/html", 302, Behaviour::Respond, "Location: " + location + "\r\n" + headers};
}

void LoopbackServer::handleConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            emit connectionClosed(socket->property("target").toByteArray());
            // Deletion waits for the event loop because abort() below can raise this signal while
            // the socket is still in use.
            socket->deleteLater();
        });
    }
}

void LoopbackServer::handleReadable(QTcpSocket *socket)
{
    // Keep-alive connections may carry several requests; take each complete head in turn.
    QByteArray buffered = socket->property("buffer").toByteArray() + socket->readAll();
    qsizetype headEnd;
    while ((headEnd = buffered.indexOf("\r\n\r\n")) >= 0) {
        const QByteArray head = buffered.left(headEnd);
        buffered.remove(0, headEnd + 4);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const Request request{requestLine.value(1), head};
        m_requests.append(request.target);
        socket->setProperty("target", request.target);
        m_fullRequests.append(request);
        // Emitted before the lookup, so a directly connected slot can still change the page this
        // request gets.
        emit requested(request.target);

        // "/a?x=1" is looked up as "/a", while the recorded target keeps its query. A handler wins
        // over a page at the same path.
        const qsizetype query = request.target.indexOf('?');
        const QByteArray path = query < 0 ? request.target : request.target.left(query);
        Page page{"<html><body>not found</body></html>", "text/html", 404};
        if (const auto handler = m_handlers.constFind(path); handler != m_handlers.constEnd()) {
            page = (*handler)(request);
        } else if (const auto it = m_pages.constFind(path); it != m_pages.constEnd()) {
            page = *it;
        }
        switch (page.behaviour) {
        case Behaviour::Reset:
            socket->abort();
            return;
        case Behaviour::StallHeaders:
            return;
        case Behaviour::Respond:
        case Behaviour::Stall:
            break;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(page.status) +
                              " X\r\nContent-Type: " + page.contentType + "\r\nCache-Control: no-store\r\n" +
                              page.headers;
        if (page.behaviour == Behaviour::Stall) {
            // Promise more than is sent, so the load never ends.
            response += "Content-Length: " + QByteArray::number(page.body.size() + 1000000) + "\r\n\r\n";
        } else {
            response += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n\r\n";
        }
        if (page.parts > 1) {
            // Rounded up so that no byte is left over: 10 bytes in 3 parts go as 4, 4 and 2. The
            // headers travel with the first part.
            const qsizetype partSize = (page.body.size() + page.parts - 1) / page.parts;
            for (int part = 0; part < page.parts; ++part) {
                QByteArray bytes = page.body.mid(part * partSize, partSize);
                if (part == 0) {
                    bytes.prepend(response);
                }
                // With the socket as context, the timer is dropped if the connection is deleted
                // first.
                QTimer::singleShot(page.delayMs + part * page.partIntervalMs, socket,
                                   [socket, bytes] { socket->write(bytes); });
            }
        } else if (page.delayMs > 0) {
            QTimer::singleShot(page.delayMs, socket,
                               [socket, all = QByteArray(response + page.body)] { socket->write(all); });
        } else {
            socket->write(response + page.body);
        }
    }
    // A head cut off mid-way waits here for the next read.
    socket->setProperty("buffer", buffered);
}
