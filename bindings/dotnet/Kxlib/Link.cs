using System;

namespace Kxlib
{
    /// <summary>The link to one controller. Open it with OpenNetwork or OpenSerial and
    /// dispose of it to close it. A session keeps one link: a second Link on a session
    /// while one is open is refused; links on different sessions talk to different
    /// controllers, from any threads at once.</summary>
    public sealed class Link : IDisposable
    {
        static readonly object openGate = new object();

        readonly Session session;
        bool closed;

        Link(Session session) { this.session = session; }

        /// <summary>The session this link belongs to.</summary>
        public Session Session { get { return session; } }

        /// <summary>The network link to `address` (dotted IPv4). localPort: the local port
        /// to bind (0: any free one; null: the library's standard port). stream: the stream
        /// link on or off (null: as the model sets it). modelCode: the controller model
        /// (Native.KX_MODEL_M1 ...), null keeps the configured one.</summary>
        public static Link OpenNetwork(string address, ushort? localPort = null, bool? stream = null,
                                       uint? modelCode = null, Session session = null)
        {
            if (address == null) throw new ArgumentNullException("address");
            return Open(session, () =>
            {
                if (localPort.HasValue) Native.KX_SetIPPort(1, localPort.Value);
                else Native.KX_SetIPPort(0, 0);
                if (modelCode.HasValue) SetModel(modelCode.Value);
                if (stream.HasValue) Native.KX_SetTCPOnOff(stream.Value ? 1u : 0u);
                return Native.KX_Open(1, 0, address);
            });
        }

        /// <summary>A serial link: COM port `port` above 2, else the USB serial adapter or the
        /// FTDI device the library finds.</summary>
        public static Link OpenSerial(ushort port = 0, uint? modelCode = null, Session session = null)
        {
            return Open(session, () =>
            {
                if (modelCode.HasValue) SetModel(modelCode.Value);
                return Native.KX_Open(0, port, null);
            });
        }

        static void SetModel(uint modelCode)
        {
            KxException.Check("KX_SetCardType", Native.KX_SetCardType(modelCode));
        }

        static Link Open(Session session, Func<uint> open)
        {
            session = session ?? Session.Default;
            lock (openGate)
            {
                if (session.OpenLink != null)
                    throw new InvalidOperationException("a Link is already open on this session; a session keeps one");
                var link = new Link(session);
                link.Call("KX_Open", open);
                session.OpenLink = link;
                return link;
            }
        }

        public bool IsClosed { get { return closed; } }

        public void Dispose()
        {
            lock (openGate)
            {
                if (closed) return;
                session.Run(() => Native.KX_Close());
                MarkClosed();
            }
        }

        /// <summary>Closed by Dispose or with its session.</summary>
        internal void MarkClosed()
        {
            closed = true;
            if (session.OpenLink == this) session.OpenLink = null;
        }

        /// <summary>Every call of this link goes through here, on the link's session.</summary>
        internal void Call(string function, Func<uint> call, bool check = true)
        {
            if (closed) throw new ObjectDisposedException("Link");
            uint status = session.Run(call);
            if (check) KxException.Check(function, status);
        }

        internal T Read<T>(string function, ReadCall<T> call)
        {
            T value = default(T);
            Call(function, () => call(out value));
            return value;
        }

        internal delegate uint ReadCall<T>(out T value);

        // ---- identity and status ---------------------------------------------------------

        public MachineStatus Status()
        {
            return new MachineStatus(Read<Native.MachineStatus>("KX_GetMachineStauts", Native.KX_GetMachineStauts));
        }

        public RunInfo RunInfo() { return new RunInfo(Read<Native.RunInfo>("KX_ReadRunInfo", Native.KX_ReadRunInfo)); }

        /// <summary>Position of axis 1..8 in millimetres.</summary>
        public double AxisPosition(ushort axis)
        {
            return Read("KX_GetAxisPos", (out double position) => Native.KX_GetAxisPos(axis, out position));
        }

        public string MainboardVersion()
        {
            var text = new byte[Native.KX_MAINBOARD_VERSION_SIZE];
            Call("KX_GetManiboardVer", () => Native.KX_GetManiboardVer(text));
            return Native.Text(text);
        }

        /// <summary>Any register's 32-bit value.</summary>
        public uint ReadRegister(ushort address)
        {
            return Read("KX_GetMachineParaExx", (out uint value) => Native.KX_GetMachineParaExx(address, out value));
        }

        public void WriteRegister(ushort address, uint value)
        {
            Call("KX_SetMachineParaExx", () => Native.KX_SetMachineParaExx(address, value));
        }

        // ---- jobs and documents -----------------------------------------------------------

        /// <summary>A job composed straight down this link.</summary>
        public Job StartJob() { return Job.ToLink(this); }

        /// <summary>A job composed down this link and stored on the controller as the document
        /// `name`.</summary>
        public Job StartDocument(string name)
        {
            if (string.IsNullOrEmpty(name)) throw new ArgumentException("a document needs a name");
            Call("KX_StrtDownFile", () => Native.KX_StrtDownFile(name));
            return Job.ToLink(this);
        }

        /// <summary>Stores the job file at `path` on the controller as the document `name` and
        /// proves it by reading the stored copy back (KX_DownloadJobFile); a copy that differs
        /// is deleted and sent again, up to `attempts` times. `progress` (frames acknowledged,
        /// frames in all) follows each frame, on this thread; it must not call the library.</summary>
        public void SendJobFile(string path, string name, uint attempts = 3, Action<uint, uint> progress = null)
        {
            Native.KX_TransferProgress callback = null;
            if (progress != null) callback = (sent, total, user) => progress(sent, total);
            Call("KX_DownloadJobFile", () => Native.KX_DownloadJobFile(path, name, attempts, callback, IntPtr.Zero));
            GC.KeepAlive(callback);
        }

        public uint DocumentCount()
        {
            return Read("KX_GetTotalDocNum", (out uint count) => Native.KX_GetTotalDocNum(out count));
        }

        /// <summary>The name of stored document `index` (from 1).</summary>
        public string DocumentName(ushort index)
        {
            var name = new byte[96];
            Call("KX_GetDocumentName", () => Native.KX_GetDocumentName(index, name));
            return Native.Text(name);
        }

        // ---- firmware ----------------------------------------------------------------------

        /// <summary>Whether the connected controller's board is among those the update file
        /// is made for (KX_CheckUPDRight).</summary>
        public bool FirmwareFits(string path)
        {
            ushort status = 0;
            Call("KX_CheckUPDRight", () => { status = Native.KX_CheckUPDRight(path); return 0; });
            if (status == 0 || status == 2) return status == 0;
            throw new KxException("KX_CheckUPDRight", status);
        }

        /// <summary>Sends a firmware update file; `progress` (pieces sent, pieces in all)
        /// follows each piece, on this thread.</summary>
        public void Upgrade(string path, Action<uint, uint> progress = null)
        {
            WithProgress(progress, () => Call("KX_Upgrade", () => Native.KX_Upgrade(path)));
        }

        /// <summary>Sends a font file's image; `progress` as for Upgrade.</summary>
        public void UploadFont(string path, Action<uint, uint> progress = null)
        {
            WithProgress(progress, () => Call("KX_UpgradFontFile", () => Native.KX_UpgradFontFile(path)));
        }

        void WithProgress(Action<uint, uint> progress, Action transfer)
        {
            if (progress == null)
            {
                transfer();
                return;
            }
            // The delegate is held here until the library no longer calls it: a collected
            // delegate's entry point would be called into freed memory.
            Native.KX_TransferProgress callback = (sent, total, user) => progress(sent, total);
            Call("KX_SetTransferProgress", () => Native.KX_SetTransferProgress(callback, IntPtr.Zero));
            try
            {
                transfer();
            }
            finally
            {
                Native.KX_SetTransferProgress(null, IntPtr.Zero);
                GC.KeepAlive(callback);
            }
        }
    }

    /// <summary>Firmware update files, checked on disk.</summary>
    public static class Firmware
    {
        /// <summary>Returns for a valid update file, else throws KX_IsValidUPDFile's reason
        /// (1 unreadable, 2 bad header, 3 wrong size, 4 wrong sum) as a KxException.</summary>
        public static void Check(string path)
        {
            KxException.Check("KX_IsValidUPDFile", Native.KX_IsValidUPDFile(path));
        }
    }
}
