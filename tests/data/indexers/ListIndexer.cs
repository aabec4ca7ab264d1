//Qo#:description=List of objects
//Qo#:getter=return items[index];
//Qo#:setter=items[index] = value;
//Qo#:ctor=items = new System.Collections.ArrayList();
private System.Collections.ArrayList items;
