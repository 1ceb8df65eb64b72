// The update check's fetch (Aktualisierung.h), in a module of its own: Qt's
// network library and the Kerberos, proxy and resolver libraries it needs
// are loaded only when the player asks for updates.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <functional>
#include <optional>

using NetzabrufFertig = std::function<void(std::optional<QByteArray>, QString)>;

extern "C" __attribute__((visibility("default"))) void vindora_netz_abruf(QObject* eltern, const QUrl& adresse,
                                                                          qint64 hoechstGroesse, int warteMs,
                                                                          NetzabrufFertig* fertigZeiger) {
    NetzabrufFertig fertig = std::move(*fertigZeiger);
    // One access manager per owner, made on its first fetch and gone with it.
    auto* netz = eltern->findChild<QNetworkAccessManager*>(QString(), Qt::FindDirectChildrenOnly);
    if (!netz) netz = new QNetworkAccessManager(eltern);
    QNetworkRequest anfrage(adresse);
    // Redirects only to https, never to plain http or a file.
    anfrage.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    anfrage.setTransferTimeout(warteMs);
    QNetworkReply* antwort = netz->get(anfrage);
    QObject::connect(antwort, &QNetworkReply::downloadProgress, antwort, [antwort, hoechstGroesse](qint64 da, qint64) {
        if (da > hoechstGroesse) antwort->abort();
    });
    QObject::connect(antwort, &QNetworkReply::finished, eltern, [antwort, hoechstGroesse, fertig = std::move(fertig)] {
        antwort->deleteLater();
        if (antwort->error() != QNetworkReply::NoError) {
            fertig(std::nullopt, antwort->errorString());
            return;
        }
        fertig(antwort->read(hoechstGroesse), {});
    });
}
