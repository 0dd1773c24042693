#include "loopbackserver.h"

#include <QTcpServer>
#include <QTcpSocket>

LoopbackServer::LoopbackServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("loopback server: cannot listen on 127.0.0.1");
    }
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackServer::handleConnection);
}

LoopbackServer::~LoopbackServer() = default;

QString LoopbackServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
}

QByteArray LoopbackServer::baseUrl() const
{
    return "http://" + host().toLatin1();
}

void LoopbackServer::setPage(const QByteArray &path, const Page &page)
{
    m_pages.insert(path, page);
}

void LoopbackServer::handleConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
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
        const QByteArray target = requestLine.value(1);
        m_requests.append(target);
        emit requested(target);

        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        const auto it = m_pages.constFind(path);
        const Page page =
            it != m_pages.constEnd() ? *it : Page{"<html><body>not found</body></html>", "text/html", 404};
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
                              " X\r\nContent-Type: " + page.contentType + "\r\nCache-Control: no-store\r\n";
        if (page.behaviour == Behaviour::Stall) {
            // Promise more than is sent, so the load never ends.
            response += "Content-Length: " + QByteArray::number(page.body.size() + 1000000) + "\r\n\r\n";
        } else {
            response += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n\r\n";
        }
        socket->write(response + page.body);
    }
    socket->setProperty("buffer", buffered);
}
