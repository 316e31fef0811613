using System;

namespace Kxlib
{
    /// <summary>The status flags of register 0x200 (KX_GetMachineStauts).</summary>
    public sealed class MachineStatus
    {
        public bool Moving { get; private set; }
        public bool Bit1 { get; private set; }
        public bool Bit2 { get; private set; }
        public bool Bit9 { get; private set; }
        public bool Bit10 { get; private set; }
        public bool Bit15 { get; private set; }

        internal MachineStatus(Native.MachineStatus raw)
        {
            Moving = raw.moving != 0;
            Bit1 = raw.bit1 != 0;
            Bit2 = raw.bit2 != 0;
            Bit9 = raw.bit9 != 0;
            Bit10 = raw.bit10 != 0;
            Bit15 = raw.bit15 != 0;
        }
    }

    /// <summary>Run information (KX_ReadRunInfo): three positions in millimetres and eight
    /// flags.</summary>
    public sealed class RunInfo
    {
        public double[] Position { get; private set; }
        public bool[] Flags { get; private set; }

        internal RunInfo(Native.RunInfo raw)
        {
            Position = raw.GetPosition();
            Flags = Array.ConvertAll(raw.GetFlag(), b => b != 0);
        }
    }

    /// <summary>One decoded item of a job file: its kind (one of the header's KX_ITEM_ codes,
    /// Native.KX_ITEM_MOVE and the others) and its values (lengths in millimetres, powers in
    /// percent).</summary>
    public sealed class JobItem
    {
        public ushort Kind { get; private set; }
        public double[] Values { get; private set; }

        internal JobItem(Native.KX_JobDataItem raw)
        {
            Kind = raw.kind;
            var values = raw.GetValues();
            int count = Math.Min((int)raw.valueCount, values.Length);
            Values = new double[count];
            Array.Copy(values, Values, count);
        }
    }
}
