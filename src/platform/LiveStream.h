#pragma once

#include "platform/PlaybackState.h"
#include "platform/VideoPlayer.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// How a connection encodes the objects of its commands. Servers of live streams speak AMF0.
enum class ObjectEncoding { Amf0 };

// What a connection or a stream reports. Every callback is optional and runs on the event thread, never
// inside a call the logic makes.
struct LiveEvents {
    // A status code as the server sends it ("NetConnection.Connect.Success", "NetStream.Play.Start",
    // "NetStream.Play.StreamNotFound", ...), or one of the client's own for what the server cannot say:
    // "NetConnection.Connect.Failed" (no server, refused, handshake failed) and
    // "NetConnection.Connect.Closed" (the server went away or the socket carried garbage; a close() by the
    // logic reports nothing).
    std::function<void(const std::string& code)> onStatus;
    // A fault that is not a status: an undecodable picture, a stream that sends no picture, a server call the
    // client cannot answer. For the debug log; the connection stays as it is unless a status says otherwise.
    std::function<void(const std::string& error)> onError;
};

// One stream on an open connection: played by name, its pictures drawn by the stage on a video surface and
// its sound played through the platform's sound output.
//
// Contract:
// - Every call is made on the event thread and returns at once.
// - Status codes of the stream ("NetStream.*") come through setEvents(); a stream reports nothing once it is
//   closed, or once its connection is closed or gone.
// - videoView() gives a player for a stage::VideoSurface: its source() is the connection's address, a space
//   and the stream name (empty before play()); its state() follows the stream (Loading from play() to the
//   first picture, then Playing; Ended when the server ends the stream or the connection closes, Failed
//   when the stream is not found; Idle once closed); currentFrame() is the newest picture; onFrame reports
//   each new one. It has no length: seek() does nothing; pause() holds the picture shown and play()
//   resumes; setMuted() silences the stream's sound. stop() on the view detaches it, as close() does.
//   A view outliving its stream shows no picture and stays Idle.
// - setBufferTime() (seconds) is the buffer length the client asks the server for and the most it holds
//   back; a live stream shows each picture as soon as it is decoded, so it bounds the delay, it does not
//   add it. Set it before play().
// - play(name) asks the server for the stream of that name as a live stream; the server answers with
//   statuses. A second play() replaces the first.
// - close() stops playing and releases the stream: no picture, no sound, no further events. Destroying the
//   stream does the same. Calling it twice does nothing.
class LiveStream {
public:
    virtual ~LiveStream() = default;

    virtual void setEvents(LiveEvents events) = 0;
    virtual std::unique_ptr<VideoPlayer> videoView() = 0;
    virtual void setBufferTime(double seconds) = 0;
    virtual void play(const std::string& name) = 0;
    virtual void close() = 0;

    virtual PlaybackPhase phase() const = 0;
    virtual const std::string& name() const = 0;
    // Pictures decoded and handed to the stage so far.
    virtual int picturesReceived() const = 0;
};

// One connection to a live-stream server. A connection carries at most one stream at a time.
//
// Contract:
// - Every call is made on the event thread and returns at once: the network and the decoding run elsewhere
//   and their results come back to the event thread as events.
// - connect(address, encoding) opens the connection to an "rtmp://host[:port]/application[/instance]"
//   address. Its outcome is a status: "NetConnection.Connect.Success", or a failure status (the server's own
//   "NetConnection.Connect.Rejected", or "NetConnection.Connect.Failed" from the client, at once when no
//   server listens). A malformed address fails the same way. connect() on a connection that was already
//   asked to connect does nothing.
// - isConnected() is true from the success status to a close, a failure or the server's going away.
// - createStream() makes a stream on a connected connection; on any other it returns nullptr. A new stream
//   closes the one made before.
// - close() closes the stream on it and the connection: no further events from either. Destroying the
//   connection does the same. Calling it twice, or before connect(), does nothing.
// - Bandwidth-probe calls of the server ("onBWCheck", "onBWDone") are answered by the client itself; the
//   logic sees none of them.
class LiveConnection {
public:
    virtual ~LiveConnection() = default;

    virtual void setEvents(LiveEvents events) = 0;
    virtual void connect(const std::string& address, ObjectEncoding encoding) = 0;
    virtual bool isConnected() const = 0;
    virtual std::unique_ptr<LiveStream> createStream() = 0;
    virtual void close() = 0;

    virtual const std::string& address() const = 0;
};

// Makes connections.
class LiveStreamClient {
public:
    virtual ~LiveStreamClient() = default;
    virtual std::unique_ptr<LiveConnection> createConnection() = 0;
};

// The client of a platform without live streams: its connections take an address and never connect, without
// events, so a player screen still works around them (its way back included).
LiveStreamClient& liveStreamsUnavailable();

} // namespace platform
