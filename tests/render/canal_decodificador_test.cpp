// The messages of the channel between the program and its decoder: what one
// end sends, with descriptors beside it or none, the other takes whole, with
// descriptors of the same files; descriptors that are not taken out of a
// message close with it; a message that cannot go whole is not sent.
#include "platform/Descriptor.h"
#include "render/ProtocoloDecodificador.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace decodificador;
using plataforma::Descriptor;

class Canal : public ::testing::Test {
protected:
    void SetUp() override {
        int par[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, par), 0);
        programa.Toma(par[0]);
        decodificador.Toma(par[1]);
        for (int i = 0; i < kDescriptoresMaximos + 1; ++i) {
            archivos.emplace_back(::memfd_create("canal-prueba", MFD_CLOEXEC));
            ASSERT_GE(archivos.back().get(), 0);
        }
    }
    static ino_t Nodo(int fd) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
    }
    static bool Abierto(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

    Descriptor programa, decodificador;
    std::vector<Descriptor> archivos;
};

TEST_F(Canal, CadaMensajeLlegaEnteroConSusDescriptores) {
    for (int cuantos : {0, 1, 2, kDescriptoresMaximos}) {
        SCOPED_TRACE(cuantos);
        std::vector<int> fds;
        for (int i = 0; i < cuantos; ++i)
            fds.push_back(archivos[size_t(i)].get());
        Peticion p;
        p.formato = Formato::Emf;
        p.region = std::uint32_t(cuantos);
        p.bytesMaximos = 0x123456789ull;
        ASSERT_TRUE(EnviaConDescriptores(programa.get(), &p, sizeof p, fds));

        Peticion q{};
        q.firma = 0;
        const Recibido r =
            RecibeConDescriptores(decodificador.get(), &q, sizeof q, MSG_CMSG_CLOEXEC);
        EXPECT_EQ(r.bytes, ssize_t(sizeof q));
        EXPECT_FALSE(r.cortado);
        EXPECT_EQ(q.firma, kFirmaPeticion);
        EXPECT_EQ(q.formato, Formato::Emf);
        EXPECT_EQ(q.region, std::uint32_t(cuantos));
        EXPECT_EQ(q.bytesMaximos, 0x123456789ull);
        ASSERT_EQ(r.descriptores.size(), size_t(cuantos));
        for (int i = 0; i < cuantos; ++i) {
            // A new descriptor of the same file, not the sender's number.
            EXPECT_EQ(Nodo(r.descriptores[size_t(i)].get()), Nodo(fds[size_t(i)]));
            EXPECT_NE(r.descriptores[size_t(i)].get(), fds[size_t(i)]);
        }
    }
}

TEST_F(Canal, LosDescriptoresNoTomadosSeCierranConElMensaje) {
    const int fds[2] = {archivos[0].get(), archivos[1].get()};
    Respuesta enviada;
    ASSERT_TRUE(EnviaConDescriptores(programa.get(), &enviada, sizeof enviada, fds));
    Descriptor tomado;
    int dejado = -1;
    {
        Respuesta r;
        Recibido recibido = RecibeConDescriptores(decodificador.get(), &r, sizeof r, 0);
        ASSERT_EQ(recibido.descriptores.size(), 2u);
        tomado = std::move(recibido.descriptores[0]);
        dejado = recibido.descriptores[1].get();
        EXPECT_EQ(recibido.descriptores[0].get(), -1);
        ASSERT_TRUE(Abierto(dejado));
    }
    EXPECT_FALSE(Abierto(dejado));
    EXPECT_TRUE(Abierto(tomado.get()));
    EXPECT_EQ(Nodo(tomado.get()), Nodo(archivos[0].get()));
}

TEST_F(Canal, UnMensajeQueNoPuedeIrEnteroNoSeEnvia) {
    // More descriptors than the other end takes: nothing goes.
    std::vector<int> demasiados;
    for (const Descriptor& d : archivos)
        demasiados.push_back(d.get());
    Peticion p;
    EXPECT_FALSE(EnviaConDescriptores(programa.get(), &p, sizeof p, demasiados));
    char basura;
    EXPECT_EQ(::recv(decodificador.get(), &basura, 1, MSG_DONTWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);

    // The other end gone: a failure, not SIGPIPE (which would end this test).
    decodificador.Cierra();
    EXPECT_FALSE(EnviaConDescriptores(programa.get(), &p, sizeof p));
    const int uno[1] = {archivos[0].get()};
    EXPECT_FALSE(EnviaConDescriptores(programa.get(), &p, sizeof p, uno));
}

// A descriptor handed from one holder to another is closed once, by the last.
TEST(DescriptorMovido, PasaDeUnoAOtroYCierraElQueSustituye) {
    const int fd = ::memfd_create("movido", MFD_CLOEXEC);
    const int otro = ::memfd_create("sustituido", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(otro, 0);
    {
        Descriptor a(fd);
        Descriptor b(std::move(a));
        EXPECT_EQ(a.get(), -1);
        EXPECT_EQ(b.get(), fd);
        Descriptor c(otro);
        c = std::move(b);
        EXPECT_EQ(c.get(), fd);
        EXPECT_EQ(b.get(), -1);
        EXPECT_EQ(::fcntl(otro, F_GETFD), -1) << "the one replaced is closed";
        EXPECT_NE(::fcntl(fd, F_GETFD), -1);
        Descriptor& mismo = c;
        c = std::move(mismo);
        EXPECT_EQ(c.get(), fd);
        EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

} // namespace
